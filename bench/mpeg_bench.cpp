// GetMP3Info beside a bare open, 4096-byte read and close, on files without
// a tag, with a small tag and with a 1 MB cover picture: the difference is
// what finding the ID3v2 tag, the trailing tags and the confirming frame
// costs.
#include <benchmark/benchmark.h>

#include <kestrel/ID3Tag.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchFolder.h"
#include "io/modID3.h"

namespace {

using Bytes = std::vector<char>;

enum Kind { kNoTag, kSmallTag, kPictureTag, kKinds };

void Append(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void AppendBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

// An ID3v2.3 frame: id, size, no flags, body.
void AppendFrame(Bytes& tag, const std::string& id, const Bytes& body)
{
    Append(tag, id);
    AppendBigEndian32(tag, static_cast<std::uint32_t>(body.size()));
    tag.push_back(0);
    tag.push_back(0);
    tag.insert(tag.end(), body.begin(), body.end());
}

// An ID3v2.3 tag with a title, an optional picture of pictureSize bytes and 1 KB of padding.
Bytes Tag(std::size_t pictureSize)
{
    Bytes frames;
    AppendFrame(frames, "TIT2", {'\0', 'S', 'o', 'n', 'g'});
    if (pictureSize) {
        Bytes picture = {'\0'};
        Append(picture, std::string("image/jpeg") + '\0' + '\x03' + "Front" + '\0');
        picture.resize(picture.size() + pictureSize, '\x5A');
        AppendFrame(frames, "APIC", picture);
    }
    frames.resize(frames.size() + 1024, '\0');
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<char>((frames.size() >> shift) & 0x7F));
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

// Three files of one MB of CBR audio at 128 kbit/s, made once.
class Files {
public:
    Files()
    {
        // Frames of 417 bytes, each with its header, as the analysis asks
        // the frame after the first to confirm it.
        Bytes audio(1 << 20, '\0');
        const std::array<char, 4> header = {'\xFF', '\xFB', '\x90', '\x64'};
        for (std::size_t at = 0; at + header.size() <= audio.size(); at += 417)
            std::copy(header.begin(), header.end(), audio.begin() + static_cast<std::ptrdiff_t>(at));
        const std::array<Bytes, kKinds> tags = {Bytes{}, Tag(0), Tag(1 << 20)};
        for (int kind = 0; kind < kKinds; ++kind) {
            paths_[kind] = folder_.path() + "/file" + std::to_string(kind) + ".mp3";
            offsets_[kind] = static_cast<off_t>(tags[kind].size());
            std::ofstream out(paths_[kind], std::ios::binary);
            out.write(tags[kind].data(), static_cast<std::streamsize>(tags[kind].size()));
            out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
        }
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::string& path(Kind kind) const { return paths_[kind]; }
    off_t offset(Kind kind) const { return offsets_[kind]; }

private:
    BenchFolder folder_;
    std::array<std::string, kKinds> paths_;
    std::array<off_t, kKinds> offsets_{};
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void BM_GetMP3Info(benchmark::State& state, Kind kind)
{
    const std::string& path = TheFiles().path(kind);
    kestrel::ID3Tag tag;
    if (tag.GetMP3Info(path) != 0 || tag.Length() != 65)
        state.SkipWithError("the file does not read as 65 s of 128 kbit/s");
    for (auto _ : state)
        benchmark::DoNotOptimize(tag.GetMP3Info(path));
}

void BM_ID3v2TagSize(benchmark::State& state, Kind kind)
{
    const std::string& path = TheFiles().path(kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrel::modID3::ID3v2TagSize(path));
}

// Open, read the window at the known audio offset, close: the least any analysis must do.
void BM_BareWindowRead(benchmark::State& state, Kind kind)
{
    const std::string& path = TheFiles().path(kind);
    const off_t offset = TheFiles().offset(kind);
    std::array<char, 4096> window;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::pread(fd, window.data(), window.size(), offset));
        ::close(fd);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_GetMP3Info, no_tag, kNoTag);
BENCHMARK_CAPTURE(BM_GetMP3Info, small_tag, kSmallTag);
BENCHMARK_CAPTURE(BM_GetMP3Info, picture_1MB, kPictureTag);
BENCHMARK_CAPTURE(BM_ID3v2TagSize, no_tag, kNoTag);
BENCHMARK_CAPTURE(BM_ID3v2TagSize, small_tag, kSmallTag);
BENCHMARK_CAPTURE(BM_ID3v2TagSize, picture_1MB, kPictureTag);
BENCHMARK_CAPTURE(BM_BareWindowRead, no_tag, kNoTag);
BENCHMARK_CAPTURE(BM_BareWindowRead, small_tag, kSmallTag);
BENCHMARK_CAPTURE(BM_BareWindowRead, picture_1MB, kPictureTag);

BENCHMARK_MAIN();
