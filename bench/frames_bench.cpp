// Loading the frames of a file into records (link and LoadFrames), beside
// TagLib's own MPEG::File read of the ID3v2 frame list and mutagen's load
// of the same file, on an ID3v2.3 tag of a few text frames and on one that
// also holds a 1 MB picture. mutagen writes both tags and is timed by
// python's timeit in one child run per file: its row reports the median of
// five repeats, as microseconds per load, in the time column.
#include <benchmark/benchmark.h>

#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "BenchFolder.h"
#include "frames/clsID3MP3.h"

namespace {

// argv: path, with picture (0 or 1). Random picture data, so that nothing
// in it looks like a frame or a sync word.
const char* const kWriteTag = R"(
import os, sys, mutagen.id3 as m
path, picture = sys.argv[1], sys.argv[2] == '1'
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Bench Song']))
t.add(m.TPE1(encoding=1, text=['Kestrel Артист']))
t.add(m.TALB(encoding=0, text=['Bench Album']))
t.add(m.TRCK(encoding=0, text=['3/12']))
t.add(m.TYER(encoding=0, text=['2026']))
t.add(m.TCON(encoding=0, text=['(17)Rock']))
t.add(m.COMM(encoding=0, lang='eng', desc='', text=['A comment']))
if picture:
    t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='front', data=os.urandom(1 << 20)))
t.save(path, v2_version=3)
)";

// argv: path. Prints microseconds per load: the median of five repeats of
// as many loads as take at least 0.2 s.
const char* const kTimeMutagen = R"(
import sys, timeit, statistics
from mutagen.id3 import ID3
path = sys.argv[1]
def load():
    for frame in ID3(path).values():
        frame.FrameID
timer = timeit.Timer(load)
number, _ = timer.autorange()
print(statistics.median(timer.repeat(5, number)) / number * 1e6)
)";

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void Run(const std::string& line)
{
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("failed: " + line);
}

std::string Python(const char* program, const std::string& args)
{
    return "/usr/bin/python3 -c " + Quote(program) + " " + args;
}

// Five seconds of real MPEG audio, then each file with its tag.
class Files {
public:
    Files()
    {
        const std::string audio = folder_.path() + "/audio.mp3";
        Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=5 -f wav - "
            "| lame --quiet -b 128 - " +
            Quote(audio));
        for (int picture = 0; picture < 2; ++picture) {
            names_[picture] = folder_.path() + (picture ? "/picture.mp3" : "/text.mp3");
            std::filesystem::copy_file(audio, names_[picture]);
            Run(Python(kWriteTag, Quote(names_[picture]) + " " + std::to_string(picture)));
        }
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::string& name(bool picture) const { return names_[picture ? 1 : 0]; }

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
    return state.range(0) ? "7 text frames + 1 MB picture" : "7 text frames";
}

void BM_LoadFrames(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0) != 0);
    for (auto _ : state) {
        kestrel::clsID3MP3 container;
        if (container.SetFileName(name) != 2)
            state.SkipWithError("no tag loaded");
        benchmark::DoNotOptimize(container.ColFrames->size());
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_LoadFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The tag alone, as LoadFrames asks for it: no audio properties.
void BM_TagLibRead(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0) != 0);
    for (auto _ : state) {
        TagLib::MPEG::File file(name.c_str(), false);
        const TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        if (!tag)
            state.SkipWithError("no tag read");
        std::size_t characters = 0;
        for (const TagLib::ID3v2::Frame* frame : tag->frameList())
            characters += frame->frameID().size() + frame->size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_TagLibRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Mutagen(benchmark::State& state)
{
    const std::string line = Python(kTimeMutagen, Quote(TheFiles().name(state.range(0) != 0)));
    for (auto _ : state) {
        FILE* out = ::popen(line.c_str(), "r");
        double micros = 0;
        const bool read = out && std::fscanf(out, "%lf", &micros) == 1;
        if (!out || ::pclose(out) != 0 || !read) {
            state.SkipWithError("mutagen timing failed");
            break;
        }
        state.SetIterationTime(micros / 1e6);
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_Mutagen)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
