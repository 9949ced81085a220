// The combined read (both tags and the MPEG information, one call) beside
// the bare system calls that any reader of the same facts makes: open,
// pread of the header, of the tag, of 4096 bytes after it, fstat, pread of
// the last 128 bytes, close. On a file of five seconds of real audio with
// a small tag and with a 1 MB picture.
#include <kestrel/ID3Tag.h>

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "BareRead.h"
#include "BenchFolder.h"
#include "BenchShell.h"

namespace {

// argv: path, with a picture (0 or 1). Random picture data.
const char* const kWriteTag = R"(
import os, sys, mutagen.id3 as m
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Bench Song']))
t.add(m.TPE1(encoding=1, text=['Kestrel Артист']))
t.add(m.TALB(encoding=0, text=['Bench Album']))
t.add(m.COMM(encoding=0, lang='eng', desc='', text=['A comment']))
if sys.argv[2] == '1':
    t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='front', data=os.urandom(1 << 20)))
t.save(sys.argv[1], v2_version=3)
)";

class Files {
public:
    Files()
    {
        const std::string audio = folder_.path() + "/audio.mp3";
        MakeSineMp3(audio);
        for (int picture = 0; picture < 2; ++picture) {
            names_[picture] = folder_.path() + (picture ? "/picture.mp3" : "/small.mp3");
            std::filesystem::copy_file(audio, names_[picture]);
            Run(Python(kWriteTag, Quote(names_[picture]) + " " + std::to_string(picture)));
            Run("printf 'TAG%125s' '' >> " + Quote(names_[picture]));
        }
    }
    const std::string& name(std::int64_t picture) const { return names_[static_cast<std::size_t>(picture)]; }

private:
    BenchFolder folder_;
    std::array<std::string, 2> names_;
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

const char* Label(const benchmark::State& state)
{
    return state.range(0) ? "1 MB picture" : "small tag";
}

void BM_GetID3v1v2Tag(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    for (auto _ : state) {
        kestrel::ID3Tag tag;
        if (tag.GetID3v1v2Tag(name, true) != 0)
            state.SkipWithError("no MPEG information");
        benchmark::DoNotOptimize(tag.TitleV1());
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_GetID3v1v2Tag)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BareSystemCalls(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    std::vector<unsigned char> tag;
    for (auto _ : state) {
        if (!BareClientRead(name, tag)) {
            state.SkipWithError("cannot read");
            break;
        }
        benchmark::DoNotOptimize(tag.data());
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_BareSystemCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
