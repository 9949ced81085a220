// A scan of 2000 songs, each with a 1 MB cover and a few text frames, read
// whole and with ID3Tag::LazyPicturesV2: each read takes the title and every
// picture's description and size (no data). The counter "song" is the time
// per song. The peak memory of the scan is measured in a process of its own,
// once with each tag object dropped after its song and once with all 2000
// kept (an index a client builds); and the first picture's bytes asked of a
// lazy read, which reads them from the file then.
//
// The songs (2 GB) go into a folder of the temporary folder (TMPDIR).
#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "ChildPeak.h"

namespace {

constexpr int kSongs = 2000;
constexpr std::size_t kCover = 1 << 20;

using Bytes = std::vector<std::uint8_t>;

void BigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Frame(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    BigEndian32(out, static_cast<std::uint32_t>(body.size()));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
}

Bytes Text(const std::string& text)
{
    Bytes body{0};
    body.insert(body.end(), text.begin(), text.end());
    return body;
}

// An ID3v2.3 tag with title, artist, album and a 1 MB JPEG-like cover,
// then some bytes of audio.
Bytes Song(int number)
{
    Bytes frames;
    Frame(frames, "TIT2", Text("Song " + std::to_string(number)));
    Frame(frames, "TPE1", Text("Artist"));
    Frame(frames, "TALB", Text("Album"));
    Bytes cover = {0};
    const std::string mime = "image/jpeg";
    cover.insert(cover.end(), mime.begin(), mime.end());
    cover.insert(cover.end(), {0, 3, 'F', 'r', 'o', 'n', 't', 0, 0xFF, 0xD8});
    for (std::size_t i = cover.size(); i < kCover; ++i)
        cover.push_back(static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(number)));
    Frame(frames, "APIC", cover);
    frames.resize(frames.size() + 2048, 0);
    const auto size = static_cast<std::uint32_t>(frames.size());
    Bytes file = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        file.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    file.insert(file.end(), frames.begin(), frames.end());
    file.resize(file.size() + 16384, 0);
    return file;
}

class Library {
public:
    Library()
    {
        for (int i = 0; i < kSongs; ++i) {
            const std::string path = folder_.path() + "/song" + std::to_string(i) + ".mp3";
            const Bytes bytes = Song(i);
            std::FILE* out = std::fopen(path.c_str(), "wb");
            if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
                throw std::runtime_error("cannot write " + path);
            std::fclose(out);
            paths_.push_back(path);
        }
    }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    BenchFolder folder_;
    std::vector<std::string> paths_;
};

const Library& Songs()
{
    static const Library library;
    return library;
}

// One song as the scan reads it: the title, each picture's description and size.
std::unique_ptr<kestrel::ID3Tag> ReadSong(const std::string& path, bool lazy, std::size_t& seen)
{
    auto tag = std::make_unique<kestrel::ID3Tag>();
    tag->LazyPicturesV2(lazy);
    if (tag->GetID3v2Tag(path) != 2)
        throw std::runtime_error("no tag in " + path);
    seen += tag->GetFrameV2("TIT2").text().size();
    for (const auto& picture : *tag->PicturesV2())
        seen += picture->Description().size() + static_cast<std::size_t>(picture->Size());
    return tag;
}

void BM_Scan(benchmark::State& state)
{
    const bool lazy = state.range(0) != 0;
    const auto& paths = Songs().paths();
    std::size_t seen = 0;
    for (auto _ : state)
        for (const std::string& path : paths)
            ReadSong(path, lazy, seen);
    benchmark::DoNotOptimize(seen);
    state.SetLabel(lazy ? "lazy" : "whole");
    state.counters["song"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSongs,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cover's bytes asked of each song after a lazy read: the second open.
void BM_LazyCoverBytes(benchmark::State& state)
{
    const auto& paths = Songs().paths();
    std::size_t seen = 0;
    for (auto _ : state)
        for (const std::string& path : paths)
            seen += ReadSong(path, true, seen)->PicturesV2()->Item(kestrel::Value(1))->BytesView().size();
    benchmark::DoNotOptimize(seen);
    state.counters["song"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSongs,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LazyCoverBytes)->Unit(benchmark::kMillisecond);

void BM_ScanPeakMemory(benchmark::State& state)
{
    const bool lazy = state.range(0) != 0;
    const bool keep = state.range(1) != 0;
    const auto& paths = Songs().paths();
    Peak peak;
    for (auto _ : state)
        peak = ChildPeak([&] {
            std::vector<std::unique_ptr<kestrel::ID3Tag>> kept;
            std::size_t seen = 0;
            for (const std::string& path : paths) {
                auto tag = ReadSong(path, lazy, seen);
                if (keep)
                    kept.push_back(std::move(tag));
            }
            benchmark::DoNotOptimize(seen);
        });
    state.SetLabel(std::string(lazy ? "lazy" : "whole") + (keep ? ", 2000 objects kept" : ", each dropped"));
    state.counters["peak_kB"] = static_cast<double>(peak.total);
    state.counters["added_kB"] = static_cast<double>(peak.added);
}
BENCHMARK(BM_ScanPeakMemory)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
