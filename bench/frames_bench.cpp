// GetID3v2Tag and the frame loading beneath it (link and LoadFrames), beside
// a bare read of the tag's bytes (open, two preads, close), TagLib's own
// MPEG::File read of the ID3v2 frame list with every frame's content and
// mutagen's load of the same file, on an ID3v2.3 tag of ten text frames, on
// one that also holds a 1 MB picture and on one of 2000 small frames.
// mutagen writes the tags and is timed by python's timeit in one child run
// per file: its row reports the median of five repeats, as microseconds per
// load, in the time column. BM_PeakOfLoad gives what one GetID3v2Tag adds to
// the resident set at its peak, measured in a child process.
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

#include <fcntl.h>
#include <kestrel/ID3Tag.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchFolder.h"
#include "BenchShell.h"
#include "legacy/clsID3MP3.h"

namespace {

// argv: path, kind (0 ten text frames, 1 and a picture, 2 2000 frames).
// Random picture data, so that nothing in it looks like a frame or a sync
// word.
const char* const kWriteTag = R"(
import os, sys, mutagen.id3 as m
path, kind = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Bench Song']))
t.add(m.TPE1(encoding=1, text=['Kestrel Артист']))
t.add(m.TALB(encoding=0, text=['Bench Album']))
t.add(m.TRCK(encoding=0, text=['3/12']))
t.add(m.TYER(encoding=0, text=['2026']))
t.add(m.TCON(encoding=0, text=['(17)Rock']))
t.add(m.TCOM(encoding=0, text=['A Composer']))
t.add(m.TPE2(encoding=1, text=['The Band']))
t.add(m.TPOS(encoding=0, text=['1/2']))
t.add(m.COMM(encoding=0, lang='eng', desc='', text=['A comment']))
if kind == 1:
    t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='front', data=os.urandom(1 << 20)))
if kind == 2:
    for i in range(1990):
        t.add(m.TXXX(encoding=0, desc='field %d' % i, text=['value %d' % i]))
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

// Five seconds of real MPEG audio, then each file with its tag.
class Files {
public:
    Files()
    {
        const std::string audio = folder_.path() + "/audio.mp3";
        MakeSineMp3(audio);
        const char* const names[] = {"/text.mp3", "/picture.mp3", "/frames.mp3"};
        for (std::size_t kind = 0; kind < names_.size(); ++kind) {
            names_[kind] = folder_.path() + names[kind];
            std::filesystem::copy_file(audio, names_[kind]);
            Run(Python(kWriteTag, Quote(names_[kind]) + " " + std::to_string(kind)));
        }
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::string& name(std::int64_t kind) const { return names_[static_cast<std::size_t>(kind)]; }

private:
    BenchFolder folder_;
    std::array<std::string, 3> names_;
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

const char* Label(const benchmark::State& state)
{
    static const char* const labels[] = {"10 text frames", "10 text frames + 1 MB picture", "2000 small frames"};
    return labels[state.range(0)];
}

void BM_GetID3v2Tag(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    for (auto _ : state) {
        kestrel::ID3Tag tag;
        if (tag.GetID3v2Tag(name) != 2)
            state.SkipWithError("no tag read");
        benchmark::DoNotOptimize(tag.PicturesV2()->Count());
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_GetID3v2Tag)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// What any reader of the tag must do: open, read the header and the tag.
void BM_BareTagRead(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    std::vector<unsigned char> buffer;
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        unsigned char header[10];
        if (fd < 0 || ::pread(fd, header, sizeof header, 0) != 10) {
            state.SkipWithError("cannot read");
            break;
        }
        const std::size_t size = (header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9];
        buffer.resize(size);
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), size, 10));
        ::close(fd);
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_BareTagRead)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_LoadFrames(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    for (auto _ : state) {
        kestrel::clsID3MP3 container;
        if (container.SetFileName(name) != 2)
            state.SkipWithError("no tag loaded");
        benchmark::DoNotOptimize(container.ColFrames->size());
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_LoadFrames)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The tag alone, as a loading asks for it: no audio properties, and every
// frame's content read as text (a picture's as its description).
void BM_TagLibRead(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    for (auto _ : state) {
        TagLib::MPEG::File file(name.c_str(), false);
        const TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        if (!tag)
            state.SkipWithError("no tag read");
        std::size_t characters = 0;
        for (const TagLib::ID3v2::Frame* frame : tag->frameList())
            characters += frame->frameID().size() + frame->toString().size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_TagLibRead)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long StatusKilobytes(const std::string& field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::string(line).rfind(field, 0) == 0)
            value = std::atol(line + field.size());
    if (status)
        std::fclose(status);
    return value;
}

// In a child whose peak resident set is first reset to what it holds, so
// that the peak is that of one load alone (the child inherits the warm read
// buffer of the runs before).
void BM_PeakOfLoad(benchmark::State& state)
{
    const std::string& name = TheFiles().name(state.range(0));
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            break;
        const pid_t child = ::fork();
        if (child == 0) {
            FILE* clear = std::fopen("/proc/self/clear_refs", "w");
            if (clear) {
                std::fputs("5", clear);
                std::fclose(clear);
            }
            const long before = StatusKilobytes("VmRSS:");
            kestrel::ID3Tag tag;
            tag.GetID3v2Tag(name);
            const long added = StatusKilobytes("VmHWM:") - before;
            (void)!::write(pipe[1], &added, sizeof added);
            ::_exit(0);
        }
        long added = -1;
        ::close(pipe[1]);
        (void)!::read(pipe[0], &added, sizeof added);
        ::close(pipe[0]);
        ::waitpid(child, nullptr, 0);
        state.counters["added_KiB"] = static_cast<double>(added);
        state.counters["tag_KiB"] = static_cast<double>(std::filesystem::file_size(name) >> 10);
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_PeakOfLoad)->DenseRange(0, 2)->Iterations(1);

void BM_Mutagen(benchmark::State& state)
{
    const std::string line = Python(kTimeMutagen, Quote(TheFiles().name(state.range(0))));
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
BENCHMARK(BM_Mutagen)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
