// The walk over the frames of a tag in memory (id3v2::ParseTag) for tags of
// many frames: an ID3v2.4 tag with syncsafe sizes, the same with the plain
// sizes of iTunes (its syncsafe walk fails first), and an ID3v2.3 tag.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "id3v2/Tag.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append32(Bytes& out, std::uint32_t value, int bitsPerByte)
{
    const std::uint32_t mask = (1u << bitsPerByte) - 1;
    for (int shift = 3 * bitsPerByte; shift >= 0; shift -= bitsPerByte)
        out.push_back(static_cast<std::uint8_t>((value >> shift) & mask));
}

// `count` TXXX frames of 200 bytes (a size whose syncsafe and plain
// readings differ) and 1 KiB of padding.
Bytes TagOfFrames(int major, bool plainSizes, int count)
{
    const std::uint32_t size = 200;
    Bytes body;
    for (int i = 0; i < count; ++i) {
        const std::string id = "TXXX";
        body.insert(body.end(), id.begin(), id.end());
        Append32(body, size, major == 4 && !plainSizes ? 7 : 8);
        body.push_back(0);
        body.push_back(0);
        body.push_back(0); // ISO-8859-1
        const std::string text = "description " + std::to_string(i);
        body.insert(body.end(), text.begin(), text.end());
        body.resize(body.size() + size - 1 - text.size(), 'v');
    }
    body.resize(body.size() + 1024, 0);
    Bytes tag = {'I', 'D', '3', static_cast<std::uint8_t>(major), 0, 0};
    Append32(tag, static_cast<std::uint32_t>(body.size()), 7);
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

void BM_ParseTag(benchmark::State& state)
{
    const int major = state.range(0) == 2 ? 3 : 4;
    const bool plain = state.range(0) == 1;
    const Bytes tag = TagOfFrames(major, plain, 10'000);
    for (auto _ : state) {
        const kestrel::id3v2::Tag parsed = kestrel::id3v2::ParseTag(tag);
        if (parsed.frames.size() != 10'000)
            state.SkipWithError("the walk did not find every frame");
        benchmark::DoNotOptimize(parsed.frames.data());
    }
    state.SetLabel(state.range(0) == 0 ? "2.4, 10,000 frames"
                   : plain             ? "2.4 plain sizes, 10,000 frames"
                                       : "2.3, 10,000 frames");
}
BENCHMARK(BM_ParseTag)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
