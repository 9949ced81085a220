// The chapters of a tag read through ID3Tag::ChaptersV2 beside the read of
// the tag alone, and the rendering of an update that retitles one chapter
// (DroppedByUpdateV2 renders it and writes nothing), on ID3v2.3 tags of 10,
// 1000 and 30000 chapters, each a CHAP with an embedded TIT2, the first 255
// listed by one CTOC (its entry count is one byte). The last is near the
// most frames a tag is read with (32767), as a hostile tag may hold them.
#include <benchmark/benchmark.h>

#include <kestrel/ID3Tag.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append32(Bytes& out, std::uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(n >> shift));
}

void AppendFrame(Bytes& out, const std::string& id, const Bytes& body)
{
    out.insert(out.end(), id.begin(), id.end());
    Append32(out, static_cast<std::uint32_t>(body.size()));
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
}

// An ID3v2.3 tag of `count` chapters and their table, then MPEG frames.
std::string ChapterFile(const BenchFolder& folder, int count)
{
    Bytes frames, toc{'t', 'o', 'c', 0, 3};
    toc.push_back(static_cast<std::uint8_t>(count > 255 ? 255 : count)); // entry count as one byte
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        const std::string id = "chp" + std::to_string(i), title = "Chapter " + std::to_string(i);
        Bytes body(id.begin(), id.end());
        body.push_back(0);
        Append32(body, static_cast<std::uint32_t>(i) * 1000);
        Append32(body, static_cast<std::uint32_t>(i + 1) * 1000);
        Append32(body, 0xFFFFFFFF);
        Append32(body, 0xFFFFFFFF);
        Bytes text{0};
        text.insert(text.end(), title.begin(), title.end());
        AppendFrame(body, "TIT2", text);
        AppendFrame(frames, "CHAP", body);
        if (i < 255) {
            toc.insert(toc.end(), id.begin(), id.end());
            toc.push_back(0);
        }
    }
    AppendFrame(frames, "CTOC", toc);
    Bytes file{'I', 'D', '3', 3, 0, 0};
    const auto size = static_cast<std::uint32_t>(frames.size());
    for (int shift = 21; shift >= 0; shift -= 7)
        file.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    file.insert(file.end(), frames.begin(), frames.end());
    // Silent MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz.
    for (int n = 0; n < 40; ++n) {
        const Bytes header{0xFF, 0xFB, 0x90, 0x64};
        file.insert(file.end(), header.begin(), header.end());
        file.insert(file.end(), 417 - 4, 0);
    }
    const std::string path = folder.path() + "/chapters-" + std::to_string(count) + ".mp3";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

void BM_ReadTagOnly(benchmark::State& state)
{
    const BenchFolder folder;
    const std::string path = ChapterFile(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kestrel::ID3Tag tag;
        benchmark::DoNotOptimize(tag.GetID3v2Tag(path));
    }
}

void BM_ReadChapters(benchmark::State& state)
{
    const BenchFolder folder;
    const std::string path = ChapterFile(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(path);
        if (tag.ChaptersV2()->Count() != state.range(0))
            state.SkipWithError("not every chapter was read");
    }
}

void BM_RenderRetitledChapter(benchmark::State& state)
{
    const BenchFolder folder;
    const std::string path = ChapterFile(folder, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(path);
        tag.ChaptersV2()->Item(kestrel::Value(1))->Title("Retitled");
        benchmark::DoNotOptimize(tag.DroppedByUpdateV2(path));
    }
}

} // namespace

BENCHMARK(BM_ReadTagOnly)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadChapters)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderRetitledChapter)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
