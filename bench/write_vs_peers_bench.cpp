// Tag writes beside their peers on the same files in the same run: Kestrel
// (the whole update: read, change, write; and the file layer's WriteTag
// alone), TagLib (open, change, save), mutagen (the same in Python, timed
// inside the interpreter, so that its start is not counted), a copy of the
// file as cp makes it (copy_file_range, with an fsync where the write is a
// new file) and a bare read of the tag (open, pread header, pread tag,
// close).
//
// - a small update that fits the tag's padding (a 5-second file);
// - a title of the same size in a 200 MB file;
// - a tag that grows by 5 KB, in a 10 MB and a 200 MB file (each timed
//   update gets a copy of its own, made and flushed beforehand);
// - the peak memory of a growing update of a 10 MB file and of a sparse
//   1 GB one.
//
// KESTREL_BENCH_DIR picks the folder (default: the temporary folder); the
// big files are deleted at the end.
#include <kestrel/ID3Tag.h>

#include <benchmark/benchmark.h>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BenchShell.h"
#include "ChildPeak.h"
#include "io/LockedFile.h"
#include "io/WriteTag.h"
#include "io/modID3.h"

namespace {

namespace fs = std::filesystem;
using kestrel::ID3Tag;
using kestrel::Value;
using Bytes = std::vector<unsigned char>;

constexpr std::int64_t kMegabyte = 1 << 20;
const std::string kGrowth(5000, 'g');

void CopyFile(const std::string& from, const std::string& to, bool flush)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    struct stat st {};
    ::fstat(in, &st);
    for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (n <= 0)
            throw std::runtime_error("copy failed");
        left -= n;
    }
    if (flush)
        ::fsync(out);
    ::close(in);
    ::close(out);
}

struct Files {
    std::string dir;
    std::string small, ten, big; // 5 s, 10 MB, 200 MB under a small tag with padding

    Files()
    {
        const char* chosen = std::getenv("KESTREL_BENCH_DIR");
        dir = (chosen ? std::string(chosen) : kestrel::modID3::TempPath()) + "/kestrel-write-bench";
        fs::remove_all(dir);
        fs::create_directories(dir);
        small = dir + "/small.mp3";
        Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=5 -f wav - | lame --quiet - " + small);
        ten = Repeated("ten.mp3", 10 * kMegabyte);
        big = Repeated("big.mp3", 200 * kMegabyte);
        for (const std::string* file : {&small, &ten, &big}) {
            ID3Tag tag;
            tag.GetID3v2Tag(*file);
            tag.SetFrameV2("TIT2", Value("Title A"));
            tag.SetFrameV2("TPE1", Value("Artist"));
            if (tag.UpdateID3v2Tag(*file) != 0)
                throw std::runtime_error("could not tag " + *file);
        }
        ::sync();
    }
    ~Files() { fs::remove_all(dir); }

    std::string Repeated(const std::string& name, std::int64_t length) const
    {
        const std::string path = dir + "/" + name;
        const int in = ::open(small.c_str(), O_RDONLY);
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Bytes block(static_cast<std::size_t>(fs::file_size(small)));
        if (::pread(in, block.data(), block.size(), 0) != static_cast<ssize_t>(block.size()))
            throw std::runtime_error("read failed");
        for (std::int64_t at = 0; at < length; at += static_cast<std::int64_t>(block.size()))
            (void)!::pwrite(out, block.data(), block.size(), at);
        ::close(in);
        ::close(out);
        return path;
    }

    // Copies of `source` made and flushed before the timing, one a timed update.
    std::vector<std::string> Copies(const std::string& source, int count) const
    {
        std::vector<std::string> copies;
        for (int i = 0; i < count; ++i) {
            copies.push_back(dir + "/copy" + std::to_string(i) + ".mp3");
            CopyFile(source, copies.back(), false);
        }
        ::sync();
        return copies;
    }
    void Remove(const std::vector<std::string>& files) const
    {
        for (const std::string& file : files)
            fs::remove(file);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

const std::string& FileOf(int which)
{
    Files& f = TheFiles();
    return which == 0 ? f.small : which == 1 ? f.ten : f.big;
}

const char* LabelOf(int which)
{
    return which == 0 ? "5 s file" : which == 1 ? "10 MB" : "200 MB";
}

// ---- the same size (fits the padding) ----

void BM_Kestrel_SameSize(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", Value((flip = !flip) ? "Title B" : "Title A"));
        if (tag.UpdateID3v2Tag(file) != 0)
            state.SkipWithError("update failed");
    }
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", read + update");
}
BENCHMARK(BM_Kestrel_SameSize)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The update alone, of a tag object read once.
void BM_KestrelUpdate_SameSize(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    bool flip = false;
    for (auto _ : state) {
        tag.SetFrameV2("TIT2", Value((flip = !flip) ? "Title B" : "Title A"));
        if (tag.UpdateID3v2Tag(file) != 0)
            state.SkipWithError("update failed");
    }
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", update only");
}
BENCHMARK(BM_KestrelUpdate_SameSize)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The file layer alone: the locked open and the write of the changed bytes.
void BM_KestrelWriteTag_SameSize(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    const auto size = static_cast<std::size_t>(kestrel::modID3::ID3v2TagSize(file));
    kestrel::ByteString tag(size);
    {
        const kestrel::modID3::LockedFile target(file);
        target.file().readAt(0, tag.data(), size);
    }
    for (auto _ : state) {
        tag[size - 1] ^= 1; // a byte of padding
        kestrel::modID3::WriteTag(file, static_cast<std::int64_t>(size), tag);
    }
    tag[size - 1] = 0;
    kestrel::modID3::WriteTag(file, static_cast<std::int64_t>(size), tag);
    state.SetLabel(LabelOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_KestrelWriteTag_SameSize)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_TagLib_SameSize(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        TagLib::MPEG::File f(file.c_str(), false);
        f.ID3v2Tag(true)->setTitle((flip = !flip) ? "Title B" : "Title A");
        f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    }
    state.SetLabel(LabelOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TagLib_SameSize)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// mutagen's per-update seconds, from a loop timed in Python.
double MutagenSeconds(const std::string& mode, const std::vector<std::string>& files, int rounds)
{
    std::string line = "/usr/bin/python3 -c '\n"
                       "import sys, time\n"
                       "from mutagen.id3 import ID3, TIT2, COMM\n"
                       "mode, rounds, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]\n"
                       "start = time.perf_counter()\n"
                       "for i in range(rounds):\n"
                       "    t = ID3(files[i % len(files)])\n"
                       "    if mode == \"same\":\n"
                       "        t.add(TIT2(encoding=0, text=[\"Title B\" if i % 2 else \"Title A\"]))\n"
                       "    else:\n"
                       "        t.add(COMM(encoding=0, lang=\"eng\", desc=\"grown\", text=[\"g\" * 5000]))\n"
                       "    t.save(v2_version=3)\n"
                       "print((time.perf_counter() - start) / rounds)\n' " +
                       mode + " " + std::to_string(rounds);
    for (const std::string& file : files)
        line += " '" + file + "'";
    FILE* pipe = ::popen(line.c_str(), "r");
    double seconds = -1;
    if (!pipe || std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    if (pipe)
        ::pclose(pipe);
    return seconds;
}

void BM_Mutagen_SameSize(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double seconds = MutagenSeconds("same", {file}, 200);
        if (seconds < 0)
            state.SkipWithError("mutagen failed");
        state.SetIterationTime(seconds);
    }
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", mean of 200 in Python");
}
BENCHMARK(BM_Mutagen_SameSize)->Arg(0)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_Copy(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    const bool flush = state.range(1) != 0;
    const std::string copy = TheFiles().dir + "/cp.mp3";
    for (auto _ : state) {
        CopyFile(file, copy, flush);
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + (flush ? ", cp + fsync" : ", cp"));
}
BENCHMARK(BM_Copy)->Args({0, 0})->Args({1, 1})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// open, pread the header, pread the tag, close.
void BM_BareRead(benchmark::State& state)
{
    const std::string& file = FileOf(static_cast<int>(state.range(0)));
    const auto size = static_cast<std::size_t>(kestrel::modID3::ID3v2TagSize(file));
    Bytes tag(size);
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::pread(fd, tag.data(), 10, 0));
        benchmark::DoNotOptimize(::pread(fd, tag.data(), size, 0));
        ::close(fd);
    }
    state.SetLabel(LabelOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BareRead)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---- the tag grows by 5 KB ----

constexpr int kGrowingRounds = 5;

void BM_Kestrel_Growing(benchmark::State& state)
{
    const Files& f = TheFiles();
    const std::vector<std::string> copies = f.Copies(FileOf(static_cast<int>(state.range(0))), kGrowingRounds);
    std::size_t next = 0;
    for (auto _ : state) {
        ID3Tag tag;
        tag.GetID3v2Tag(copies[next]);
        tag.CommentsV2()->Add(kGrowth, "grown");
        if (tag.UpdateID3v2Tag(copies[next++]) != 0)
            state.SkipWithError("update failed");
    }
    f.Remove(copies);
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", read + update");
}
BENCHMARK(BM_Kestrel_Growing)->Arg(1)->Arg(2)->Iterations(kGrowingRounds)->Unit(benchmark::kMillisecond);

void BM_TagLib_Growing(benchmark::State& state)
{
    const Files& f = TheFiles();
    const std::vector<std::string> copies = f.Copies(FileOf(static_cast<int>(state.range(0))), kGrowingRounds);
    std::size_t next = 0;
    for (auto _ : state) {
        TagLib::MPEG::File file(copies[next++].c_str(), false);
        auto* comment = new TagLib::ID3v2::CommentsFrame();
        comment->setDescription("grown");
        comment->setText(kGrowth.c_str());
        file.ID3v2Tag(true)->addFrame(comment);
        file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    }
    f.Remove(copies);
    state.SetLabel(LabelOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TagLib_Growing)->Arg(1)->Arg(2)->Iterations(kGrowingRounds)->Unit(benchmark::kMillisecond);

void BM_Mutagen_Growing(benchmark::State& state)
{
    const Files& f = TheFiles();
    const std::vector<std::string> copies = f.Copies(FileOf(static_cast<int>(state.range(0))), kGrowingRounds);
    for (auto _ : state) {
        const double seconds = MutagenSeconds("grow", copies, kGrowingRounds);
        if (seconds < 0)
            state.SkipWithError("mutagen failed");
        state.SetIterationTime(seconds);
    }
    f.Remove(copies);
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", mean in Python");
}
BENCHMARK(BM_Mutagen_Growing)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What a crash-safe replace with cp costs: a copy, its fsync, and the
// rename over the old file (whose blocks are freed with it).
void BM_CopyReplace(benchmark::State& state)
{
    const Files& f = TheFiles();
    const std::vector<std::string> copies = f.Copies(FileOf(static_cast<int>(state.range(0))), kGrowingRounds);
    std::size_t next = 0;
    const std::string fresh = f.dir + "/cp.mp3";
    for (auto _ : state) {
        CopyFile(copies[next], fresh, true);
        fs::rename(fresh, copies[next++]);
    }
    f.Remove(copies);
    state.SetLabel(std::string(LabelOf(static_cast<int>(state.range(0)))) + ", cp + fsync + rename over the old");
}
BENCHMARK(BM_CopyReplace)->Arg(1)->Arg(2)->Iterations(kGrowingRounds)->Unit(benchmark::kMillisecond);

// ---- peak memory ----

// A growing update in a child; the file 10 MB of real data or 1 GB sparse.
void BM_PeakOfGrowingUpdate(benchmark::State& state)
{
    const Files& f = TheFiles();
    const bool sparse = state.range(0) != 0;
    const std::string file = f.dir + "/peak.mp3";
    if (sparse) {
        CopyFile(f.small, file, false);
        if (::truncate(file.c_str(), 1024 * kMegabyte) != 0)
            state.SkipWithError("truncate failed");
    } else {
        CopyFile(f.ten, file, false);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(file);
    const Peak peak = ChildPeak([&] {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.CommentsV2()->Add(kGrowth, "grown");
        tag.UpdateID3v2Tag(file);
    });
    state.counters["peak_kB"] = static_cast<double>(peak.total);
    state.counters["added_kB"] = static_cast<double>(peak.added);
    state.SetLabel(sparse ? "1 GB sparse" : "10 MB");
    fs::remove(file);
}
BENCHMARK(BM_PeakOfGrowingUpdate)->Arg(0)->Arg(1)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
