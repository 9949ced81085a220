// What late binding costs over a direct call: a property get and a let by
// name, by dispatch id, and the same through the C++ class.
#include <kestrel/Automation.h>
#include <kestrel/kestrel.h>

#include <benchmark/benchmark.h>

namespace {

using kestrel::automation::CallKind;
using kestrel::automation::Variant;

void DirectGet(benchmark::State& state)
{
    kestrel::ID3Tag tag;
    tag.TitleV1("A title");
    for (auto _ : state)
        benchmark::DoNotOptimize(tag.TitleV1());
}
BENCHMARK(DirectGet);

void GetByName(benchmark::State& state)
{
    const auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
    tag->Let("TitleV1", "A title");
    // PreferenceV2 is near the end of the table: the longest search by name.
    const char* name = state.range(0) ? "PreferenceV2" : "TitleV1";
    for (auto _ : state)
        benchmark::DoNotOptimize(tag->Get(name));
}
BENCHMARK(GetByName)->Arg(0)->Arg(1);

void GetById(benchmark::State& state)
{
    const auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
    tag->Let("TitleV1", "A title");
    for (auto _ : state)
        benchmark::DoNotOptimize(tag->Invoke(15, CallKind::PropertyGet));
}
BENCHMARK(GetById);

void LetWithConversion(benchmark::State& state)
{
    const auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
    for (auto _ : state)
        tag->Let("TrackV1", "7");
}
BENCHMARK(LetWithConversion);

void EnumerateComments(benchmark::State& state)
{
    const auto tag = kestrel::CreateObject("Kestrel.ID3Tag");
    const auto comments = tag->Get("CommentsV2").ToObject();
    for (int i = 0; i < state.range(0); ++i)
        comments->Call("Add", {"comment"});
    for (auto _ : state) {
        const auto walk = comments->NewEnum();
        for (Variant item; walk->Next(item);)
            benchmark::DoNotOptimize(item);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EnumerateComments)->Arg(100);

} // namespace

BENCHMARK_MAIN();
