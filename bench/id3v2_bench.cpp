// GetID3v2Tag and UpdateID3v2Tag on a 10 MB MP3 file, with a small tag and
// with a 1 MB picture: the update of a tag that keeps its size (written in
// place) and of a growing one (the file is written anew), and the peak
// memory of one update (with its read), measured in a child process: the
// resident set at its peak and what the update added to it. The growing
// update also runs on a sparse 3 GB file: what it adds must be the same as
// for 10 MB.
#include <kestrel/ID3Tag.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BenchFolder.h"
#include "BenchShell.h"
#include "ChildPeak.h"
#include "io/modID3.h"

namespace {

using kestrel::ID3Tag;
using kestrel::Value;
using Bytes = std::vector<unsigned char>;

constexpr std::int64_t kTenMegabytes = 10 << 20;
constexpr std::int64_t kThreeGigabytes = std::int64_t{3} << 30;

void WriteAt(int fd, const Bytes& bytes, std::int64_t offset)
{
    if (::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write failed");
}

Bytes ReadAll(const std::string& name)
{
    Bytes bytes(std::filesystem::file_size(name));
    FILE* in = std::fopen(name.c_str(), "rb");
    if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        throw std::runtime_error("cannot read " + name);
    std::fclose(in);
    return bytes;
}

struct Fixture {
    BenchFolder folder;
    const std::string& dir = folder.path();
    std::string picture;      // 1 MB of picture data
    std::string otherPicture; // 1 MB of other picture data
    std::string small;        // 10 MB, small tag
    std::string withPicture;  // 10 MB, small tag and the picture
    Bytes mp3;                // a few seconds of real MPEG audio

    Fixture()
    {
        const std::string sample = dir + "/sample.mp3";
        ::MakeSineMp3(sample);
        mp3 = ReadAll(sample);

        picture = dir + "/cover.png";
        otherPicture = dir + "/other.png";
        std::mt19937 random(7);
        for (const std::string* name : {&picture, &otherPicture}) {
            Bytes data(1 << 20);
            for (auto& b : data)
                b = static_cast<unsigned char>(random());
            FILE* out = std::fopen(name->c_str(), "wb");
            std::fwrite(data.data(), 1, data.size(), out);
            std::fclose(out);
        }

        small = dir + "/small.mp3";
        MakeAudio(small, kTenMegabytes, false);
        Tag(small, false);
        withPicture = dir + "/picture.mp3";
        MakeAudio(withPicture, kTenMegabytes, false);
        Tag(withPicture, true);
    }

    // MPEG audio repeated up to `length` bytes; sparse: the audio at the
    // start, then a hole up to a trailer at the end.
    void MakeAudio(const std::string& name, std::int64_t length, bool sparse) const
    {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto block = static_cast<std::int64_t>(mp3.size());
        const std::int64_t audioEnd = sparse ? block : length - 128;
        for (std::int64_t offset = 0; offset < audioEnd; offset += block)
            WriteAt(fd, Bytes(mp3.begin(), mp3.begin() + std::min(block, audioEnd - offset)), offset);
        Bytes trailer(128, 0);
        trailer[0] = 'T', trailer[1] = 'A', trailer[2] = 'G';
        WriteAt(fd, trailer, length - 128);
        ::close(fd);
    }

    void Tag(const std::string& name, bool withPictureFrame) const
    {
        ID3Tag tag;
        tag.GetID3v2Tag(name);
        tag.SetFrameV2("TIT2", Value("Title A"));
        tag.SetFrameV2("TPE1", Value("Artist"));
        tag.SetFrameV2("TALB", Value("Album"));
        tag.CommentsV2()->Add("A comment", "Note");
        if (withPictureFrame)
            tag.PicturesV2()->Add(picture, "Front");
        if (tag.UpdateID3v2Tag(name) != 0)
            throw std::runtime_error("could not tag " + name);
    }

    std::string Copy(const std::string& from, const std::string& name) const
    {
        const std::string to = dir + "/" + name;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void ReportPeak(benchmark::State& state, const std::function<void()>& work)
{
    const Peak peak = ChildPeak(work);
    state.counters["peak_kB"] = static_cast<double>(peak.total);
    state.counters["added_kB"] = static_cast<double>(peak.added);
}

void BM_GetID3v2Tag(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    const std::string& file = state.range(0) ? f.withPicture : f.small;
    for (auto _ : state) {
        ID3Tag tag;
        benchmark::DoNotOptimize(tag.GetID3v2Tag(file));
    }
    state.SetLabel(state.range(0) ? "10 MB, 1 MB picture" : "10 MB, small tag");
}
BENCHMARK(BM_GetID3v2Tag)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A title of the same length each time: the tag keeps its size and only
// its bytes are written, in place.
void BM_UpdateID3v2Tag_SameSize(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    const std::string file = f.Copy(state.range(0) ? f.withPicture : f.small, "same.mp3");
    const std::int64_t tagSize = kestrel::modID3::ID3v2TagSize(file);
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    bool flip = false;
    for (auto _ : state) {
        tag.SetFrameV2("TIT2", Value((flip = !flip) ? "Title B" : "Title A"));
        if (tag.UpdateID3v2Tag(file) != 0)
            state.SkipWithError("update failed");
    }
    if (kestrel::modID3::ID3v2TagSize(file) != tagSize)
        state.SkipWithError("the tag changed its size");
    ReportPeak(state, [&] {
        ID3Tag t;
        t.GetID3v2Tag(file);
        t.SetFrameV2("TIT2", Value("Title C"));
        t.UpdateID3v2Tag(file);
    });
    state.SetLabel(state.range(0) ? "10 MB, 1 MB picture" : "10 MB, small tag");
}
BENCHMARK(BM_UpdateID3v2Tag_SameSize)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Edits that keep the tag's size but change more than a page of it: the
// picture swapped for another of its size, the title made longer and
// shorter again (every frame after it moves). With the 1 MB picture both
// write about a megabyte in place; with the small tag the title's write
// stays within a page.
void BM_UpdateID3v2Tag_SameSizeAcrossPages(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    const bool picture = state.range(1) != 0;
    const std::string file = f.Copy(picture || state.range(0) ? f.withPicture : f.small, "across.mp3");
    const std::int64_t tagSize = kestrel::modID3::ID3v2TagSize(file);
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        flip = !flip;
        if (picture) {
            tag.PicturesV2()->Remove(1);
            tag.PicturesV2()->Add(flip ? f.otherPicture : f.picture, "Front");
        } else {
            tag.SetFrameV2("TIT2", Value(flip ? "Title A, a longer one" : "Title A"));
        }
        state.ResumeTiming();
        if (tag.UpdateID3v2Tag(file) != 0)
            state.SkipWithError("update failed");
    }
    if (kestrel::modID3::ID3v2TagSize(file) != tagSize)
        state.SkipWithError("the tag changed its size");
    state.SetLabel(picture          ? "10 MB, 1 MB picture swapped"
                   : state.range(0) ? "10 MB, 1 MB picture, longer title"
                                    : "10 MB, small tag, longer title");
}
BENCHMARK(BM_UpdateID3v2Tag_SameSizeAcrossPages)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// A 1 MB picture added: the tag grows and the file is written anew.
void BM_UpdateID3v2Tag_Growing(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    const bool big = state.range(0) != 0;
    const std::string file = f.dir + "/growing.mp3";
    const auto restore = [&] {
        if (big) {
            f.MakeAudio(file, kThreeGigabytes, true);
            f.Tag(file, false);
        } else {
            f.Copy(f.small, "growing.mp3");
        }
    };
    const auto update = [&] {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.PicturesV2()->Add(f.picture, "Added");
        if (tag.UpdateID3v2Tag(file) != 0)
            state.SkipWithError("update failed");
    };
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        update();
    }
    restore();
    ReportPeak(state, update);
    state.SetLabel(big ? "3 GB sparse, small tag + 1 MB picture" : "10 MB, small tag + 1 MB picture");
    std::filesystem::remove(file);
}
BENCHMARK(BM_UpdateID3v2Tag_Growing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the resident set of a child that only reads the tag.
void BM_PeakOfRead(benchmark::State& state)
{
    const Fixture& f = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.dir);
    ReportPeak(state, [&] {
        ID3Tag tag;
        tag.GetID3v2Tag(state.range(0) ? f.withPicture : f.small);
    });
    state.SetLabel(state.range(0) ? "read, 1 MB picture" : "read, small tag");
}
BENCHMARK(BM_PeakOfRead)->Arg(0)->Arg(1)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
