// The code page detector on one field, as `kestrel fix-encoding` runs it on
// every frame marked ISO-8859-1 of a library: mojibake of a title, a correct
// ISO-8859-1 title, and ASCII (which needs no reading at all).
#include <kestrel/CodePage.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

kestrel::ByteString Bytes(const std::string& text)
{
    return kestrel::ByteString(text.begin(), text.end());
}

void Detect(benchmark::State& state, const kestrel::ByteString& field)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrel::DetectCodePage(field));
    state.SetItemsProcessed(state.iterations());
}

// "Звезда по имени Солнце" in CP1251, "Ne me quitte pas, chérie" in
// ISO-8859-1, "Yesterday" in ASCII.
const kestrel::ByteString kCyrillic = Bytes("\xC7\xE2\xE5\xE7\xE4\xE0 \xEF\xEE \xE8\xEC\xE5\xED\xE8 "
                                            "\xD1\xEE\xEB\xED\xF6\xE5");
const kestrel::ByteString kLatin1 = Bytes("Ne me quitte pas, ch\xE9rie");
const kestrel::ByteString kAscii = Bytes("Yesterday");

void BM_DetectMojibake(benchmark::State& state)
{
    Detect(state, kCyrillic);
}
void BM_DetectLatin1(benchmark::State& state)
{
    Detect(state, kLatin1);
}
void BM_DetectAscii(benchmark::State& state)
{
    Detect(state, kAscii);
}

BENCHMARK(BM_DetectMojibake);
BENCHMARK(BM_DetectLatin1);
BENCHMARK(BM_DetectAscii);

} // namespace

BENCHMARK_MAIN();
