// What a full client of the library reads, beside TagLib and the bare
// system calls, in one run:
//
// - 2000 songs of five seconds of real audio, each with ten text frames, two
//   comments and an ID3v1 trailer, half of them with a cover of 30 to 300 KB:
//   Kestrel reads the trailer, the MPEG properties, every frame name of the
//   catalogue by GetFrameV2, every picture's bytes and every comment;
//   TagLib's MPEG::File with audio properties reads the trailer, every
//   frame's content and every picture's bytes; the bare calls are open,
//   pread of the header, the tag and 4 KiB after it, of the last 128 bytes,
//   close. The time per song is the counter "song".
// - a 1 MB picture: its bytes through PicturesV2, through TagLib, and the
//   bare read of the tag that holds them;
// - a title of the same size written into a tag with a 116 KB cover (in a
//   5-second and a 200 MB file; mutagen pads a new tag by 1 KB and a
//   thousandth of the audio, so the tags are 118 and 322 KB): Kestrel's read
//   and update, TagLib's open and save of the same edit;
// - the peak memory of a read of the song with the 1 MB picture, measured
//   in a process of its own: the read alone, the read and the picture's bytes,
//   TagLib's read, the bare read.
//
// KESTREL_BENCH_DIR picks the folder (default: the temporary folder).
#include <kestrel/Catalogue.h>
#include <kestrel/ID3Tag.h>

#include <benchmark/benchmark.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "BareRead.h"
#include "BenchShell.h"
#include "ChildPeak.h"
#include "io/modID3.h"

// The heap that operator new hands out while a peak is measured: the bytes
// in use since counting began and their largest value. Only the measuring
// process counts, so the timed benchmarks pay one untaken branch.
namespace heap {
bool counting = false;
std::int64_t inUse = 0;
std::int64_t peak = 0;

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (counting) {
        inUse += static_cast<std::int64_t>(::malloc_usable_size(block));
        peak = std::max(peak, inUse);
    }
    return block;
}

void Free(void* block) noexcept
{
    if (counting && block)
        inUse -= static_cast<std::int64_t>(::malloc_usable_size(block));
    std::free(block);
}
} // namespace heap

void* operator new(std::size_t size)
{
    return heap::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return heap::Allocate(size);
}
void operator delete(void* block) noexcept
{
    heap::Free(block);
}
void operator delete[](void* block) noexcept
{
    heap::Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    heap::Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    heap::Free(block);
}

namespace {

namespace fs = std::filesystem;
using kestrel::ID3Tag;
using kestrel::Value;

constexpr int kSongs = 2000;
constexpr int kCovered = kSongs / 2;

// argv: the untagged audio, then jobs of three words: the file to write,
// its cover in KB (0: none; -1: 30 to 300 KB at random), the tag's seed.
// Ten text frames in ISO-8859-1 and UTF-16, two comments, an ID3v1 trailer.
const char* const kWriteTags = R"(
import random, sys, mutagen.id3 as m
audio = open(sys.argv[1], 'rb').read()
jobs = sys.argv[2:]
for at in range(0, len(jobs), 3):
    name, cover, seed = jobs[at], int(jobs[at + 1]), int(jobs[at + 2])
    rng = random.Random(seed)
    with open(name, 'wb') as f:
        f.write(audio)
    t = m.ID3()
    t.add(m.TIT2(encoding=0, text=['Title A']))
    t.add(m.TPE1(encoding=1, text=['Kestrel Артист %d' % seed]))
    t.add(m.TALB(encoding=0, text=['Bench Album %d' % (seed // 12)]))
    t.add(m.TPE2(encoding=1, text=['Album Artist']))
    t.add(m.TCOM(encoding=0, text=['Composer %d' % (seed % 7)]))
    t.add(m.TCON(encoding=0, text=['(17)Rock']))
    t.add(m.TRCK(encoding=0, text=['%d/12' % (seed % 12 + 1)]))
    t.add(m.TPOS(encoding=0, text=['1/1']))
    t.add(m.TYER(encoding=0, text=['2026']))
    t.add(m.TENC(encoding=0, text=['LAME 3.100']))
    t.add(m.COMM(encoding=0, lang='eng', desc='', text=['A comment of song %d' % seed]))
    t.add(m.COMM(encoding=1, lang='deu', desc='Notizen', text=['Über dieses Lied']))
    if cover < 0:
        cover = rng.randint(30, 300)
    if cover:
        data = b'\xff\xd8\xff\xe0' + rng.randbytes(cover * 1024 - 4)
        t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='', data=data))
    t.save(name, v1=2, v2_version=3)
)";

struct Files {
    std::string dir;
    std::vector<std::string> songs;
    std::string picture;                   // a song with a 1 MB cover
    std::string kestrelSmall, taglibSmall; // 5 s under a 116 KB cover, one copy per library
    std::string kestrelBig, taglibBig;     // the same, 200 MB

    Files()
    {
        const char* chosen = std::getenv("KESTREL_BENCH_DIR");
        // A folder of its own, so that runs side by side do not share files.
        std::string pattern = (chosen ? std::string(chosen) : kestrel::modID3::TempPath()) + "/kestrel-client-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed in " + pattern);
        dir = pattern;
        const std::string audio = dir + "/audio.mp3";
        MakeSineMp3(audio);
        const std::string longAudio = dir + "/long.mp3";
        Repeat(audio, longAudio, 200 << 20);

        std::string jobs;
        for (int i = 0; i < kSongs; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/song%04d.mp3", i);
            songs.push_back(dir + name);
            jobs += " " + Quote(songs.back()) + (i % 2 == 0 ? " -1 " : " 0 ") + std::to_string(i);
        }
        picture = dir + "/picture.mp3";
        kestrelSmall = dir + "/kestrel-small.mp3";
        taglibSmall = dir + "/taglib-small.mp3";
        jobs += " " + Quote(picture) + " 1024 1";
        for (const std::string* name : {&kestrelSmall, &taglibSmall})
            jobs += " " + Quote(*name) + " 116 2";
        Run(Python(kWriteTags, Quote(audio) + jobs));

        kestrelBig = dir + "/kestrel-big.mp3";
        taglibBig = dir + "/taglib-big.mp3";
        Run(Python(kWriteTags, Quote(longAudio) + " " + Quote(kestrelBig) + " 116 2 " + Quote(taglibBig) + " 116 2"));
        fs::remove(longAudio);
        ::sync();
    }
    ~Files() { fs::remove_all(dir); }

    // `to` made of `from` repeated up to `length` bytes.
    static void Repeat(const std::string& from, const std::string& to, std::int64_t length)
    {
        std::vector<unsigned char> block(static_cast<std::size_t>(fs::file_size(from)));
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool read = in >= 0 && ::pread(in, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size());
        bool written = read && out >= 0;
        for (std::int64_t at = 0; written && at < length; at += static_cast<std::int64_t>(block.size()))
            written = ::pwrite(out, block.data(), block.size(), at) == static_cast<ssize_t>(block.size());
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
        if (!written)
            throw std::runtime_error("could not make " + to);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// The ids that GetFrameV2 reaches, from the public catalogue.
const std::vector<std::string>& NamedFrames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> ids;
        for (const kestrel::CatalogueRow& row : kestrel::Catalogue::Rows())
            if (row.ReachedByName() && !row.ID().empty())
                ids.emplace_back(row.ID());
        return ids;
    }();
    return names;
}

// What a client reads of one song, as counts that no read can skip.
struct Read {
    std::size_t characters = 0;
    std::size_t pictureBytes = 0;
    int pictures = 0;
    int comments = 0;
};

// `View`: the pictures' bytes as views of the read buffer (BytesView)
// rather than copies of their own (Bytes).
template <bool View> [[gnu::noinline]] Read KestrelClientRead(const std::string& name)
{
    Read read;
    ID3Tag tag;
    tag.GetID3v1v2Tag(name, true);
    read.characters += tag.TitleV1().size() + tag.ArtistV1().size() + tag.AlbumV1().size() + tag.YearV1().size() +
                       tag.CommentsV1().size() + tag.TrackV1() + tag.GenreV1();
    const kestrel::MP3Info audio = tag.MP3Info();
    read.characters += static_cast<std::size_t>(audio.bitRate + audio.samplingRate + audio.lengthMs);
    for (const std::string& id : NamedFrames())
        read.characters += tag.GetFrameV2(id).text().size();
    for (const auto& picture : *tag.PicturesV2()) {
        if constexpr (View) {
            const kestrel::ByteView bytes = picture->BytesView();
            read.pictureBytes += bytes.size();
        } else {
            const kestrel::ByteString bytes = picture->Bytes();
            read.pictureBytes += bytes.size();
        }
        read.characters += picture->Description().size() + picture->MIMEType().size() + picture->PictureType();
        ++read.pictures;
    }
    for (const auto& comment : *tag.CommentsV2()) {
        read.characters += comment->Comment().size() + comment->Description().size() + comment->Language().size();
        ++read.comments;
    }
    return read;
}

[[gnu::noinline]] Read TagLibClientRead(const std::string& name)
{
    Read read;
    TagLib::MPEG::File file(name.c_str(), true, TagLib::AudioProperties::Average);
    if (TagLib::ID3v1::Tag* v1 = file.ID3v1Tag())
        read.characters += v1->title().size() + v1->artist().size() + v1->album().size() + v1->comment().size() +
                           v1->genre().size() + v1->year() + v1->track();
    if (const TagLib::MPEG::Properties* audio = file.audioProperties())
        read.characters +=
            static_cast<std::size_t>(audio->bitrate() + audio->sampleRate() + audio->lengthInMilliseconds());
    if (TagLib::ID3v2::Tag* v2 = file.ID3v2Tag()) {
        for (TagLib::ID3v2::Frame* frame : v2->frameList()) {
            if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame)) {
                const TagLib::ByteVector bytes = picture->picture();
                read.pictureBytes += bytes.size();
                read.characters += picture->description().size() + picture->mimeType().size() + picture->type();
                ++read.pictures;
            } else {
                read.characters += frame->toString().size();
                read.comments += frame->frameID() == "COMM";
            }
        }
    }
    return read;
}

// The per-song time of a pass over every song; a pass that misses a
// picture or a comment fails the benchmark.
template <class ReadSong> void PassOverSongs(benchmark::State& state, ReadSong readSong, bool counted)
{
    const std::vector<std::string>& songs = TheFiles().songs;
    for (auto _ : state) {
        Read total;
        for (const std::string& song : songs) {
            const Read read = readSong(song);
            total.characters += read.characters;
            total.pictureBytes += read.pictureBytes;
            total.pictures += read.pictures;
            total.comments += read.comments;
        }
        benchmark::DoNotOptimize(total.characters);
        if (counted && (total.pictures != kCovered || total.comments != 2 * kSongs)) {
            state.SkipWithError("a picture or a comment was not read");
            break;
        }
    }
    state.counters["song"] = benchmark::Counter(
        static_cast<double>(songs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClientRead_Kestrel(benchmark::State& state)
{
    PassOverSongs(state, KestrelClientRead<false>, true);
}
BENCHMARK(BM_ClientRead_Kestrel)->Unit(benchmark::kMillisecond);

void BM_ClientRead_KestrelViews(benchmark::State& state)
{
    PassOverSongs(state, KestrelClientRead<true>, true);
}
BENCHMARK(BM_ClientRead_KestrelViews)->Unit(benchmark::kMillisecond);

void BM_ClientRead_TagLib(benchmark::State& state)
{
    PassOverSongs(state, TagLibClientRead, true);
}
BENCHMARK(BM_ClientRead_TagLib)->Unit(benchmark::kMillisecond);

void BM_ClientRead_Bare(benchmark::State& state)
{
    std::vector<unsigned char> tag;
    PassOverSongs(
        state,
        [&tag](const std::string& song) {
            Read read;
            read.characters = BareClientRead(song, tag) ? tag.size() : 0;
            return read;
        },
        false);
}
BENCHMARK(BM_ClientRead_Bare)->Unit(benchmark::kMillisecond);

// ---- a 1 MB picture ----

constexpr std::size_t kMegabyte = 1 << 20;

// `View`: as in KestrelClientRead.
template <bool View> std::size_t KestrelPictureRead(const std::string& name)
{
    ID3Tag tag;
    tag.GetID3v2Tag(name);
    std::size_t bytes = 0;
    for (const auto& picture : *tag.PicturesV2())
        bytes += View ? picture->BytesView().size() : picture->Bytes().size();
    return bytes;
}

std::size_t TagLibPictureRead(const std::string& name)
{
    TagLib::MPEG::File file(name.c_str(), false);
    std::size_t bytes = 0;
    if (TagLib::ID3v2::Tag* v2 = file.ID3v2Tag())
        for (TagLib::ID3v2::Frame* frame : v2->frameListMap()["APIC"])
            if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
                bytes += picture->picture().size();
    return bytes;
}

// open, pread of the header and of the tag that holds the picture, close;
// the tag's size. The buffer is kept from one read to the next.
std::size_t BarePictureRead(const std::string& name)
{
    static std::vector<unsigned char> tag;
    unsigned char header[10];
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    bool read = ::pread(fd, header, sizeof header, 0) == 10;
    if (read) {
        tag.resize((header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9]);
        read = ::pread(fd, tag.data(), tag.size(), 10) == static_cast<ssize_t>(tag.size());
    }
    ::close(fd);
    return read ? tag.size() : 0;
}

void BM_Picture(benchmark::State& state, std::size_t (*readPicture)(const std::string&))
{
    for (auto _ : state)
        if (readPicture(TheFiles().picture) < kMegabyte) {
            state.SkipWithError("the picture was not read");
            break;
        }
}
BENCHMARK_CAPTURE(BM_Picture, Kestrel, KestrelPictureRead<false>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Picture, KestrelView, KestrelPictureRead<true>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Picture, TagLib, TagLibPictureRead)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Picture, Bare, BarePictureRead)->Unit(benchmark::kMicrosecond);

// ---- a title of the same size, in a tag with a 116 KB cover ----

const char* SizeLabel(const benchmark::State& state)
{
    return state.range(0) ? "200 MB" : "5 s file";
}

void BM_SameSizeTitle_Kestrel(benchmark::State& state)
{
    const std::string& file = state.range(0) ? TheFiles().kestrelBig : TheFiles().kestrelSmall;
    bool flip = false;
    for (auto _ : state) {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", Value((flip = !flip) ? "Title B" : "Title A"));
        if (tag.UpdateID3v2Tag(file) != 0) {
            state.SkipWithError("update failed");
            break;
        }
    }
    state.SetLabel(std::string(SizeLabel(state)) + ", read + update");
}
BENCHMARK(BM_SameSizeTitle_Kestrel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SameSizeTitle_TagLib(benchmark::State& state)
{
    const std::string& file = state.range(0) ? TheFiles().taglibBig : TheFiles().taglibSmall;
    bool flip = false;
    for (auto _ : state) {
        TagLib::MPEG::File f(file.c_str(), false);
        f.ID3v2Tag(true)->setTitle((flip = !flip) ? "Title B" : "Title A");
        if (!f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetLabel(std::string(SizeLabel(state)) + ", open + save");
}
BENCHMARK(BM_SameSizeTitle_TagLib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- peak memory of a read of the song with the 1 MB picture ----

// The reads whose peaks are measured, by number.
const char* const kPeakReads[] = {"Kestrel GetID3v1v2Tag", "Kestrel client read", "TagLib client read",
                                  "bare system calls"};

// Run in a process of its own (this program started again with
// --read-peak), so that nothing an earlier benchmark left in the heap or in
// a buffer kept for the next read serves this one. Prints the peak resident
// set, what the read added to it and the heap's peak, in KiB.
int ReadPeakChild(int which, const std::string& file)
{
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear) {
        std::fputs("5", clear); // resets VmHWM to the current VmRSS
        std::fclose(clear);
    }
    const long start = StatusKilobytes("VmRSS:");
    heap::counting = true;
    std::vector<unsigned char> tag;
    switch (which) {
    case 0: {
        ID3Tag read;
        read.GetID3v1v2Tag(file, true);
        break;
    }
    case 1:
        KestrelClientRead<false>(file);
        break;
    case 2:
        TagLibClientRead(file);
        break;
    default:
        BareClientRead(file, tag);
    }
    heap::counting = false;
    const long total = StatusKilobytes("VmHWM:");
    std::printf("%ld %ld %ld\n", total, total - start, static_cast<long>(heap::peak / 1024));
    return 0;
}

void BM_ReadPeak(benchmark::State& state)
{
    const std::string& file = TheFiles().picture;
    const std::int64_t which = state.range(0);
    long figures[3] = {-1, -1, -1};
    for (auto _ : state) {
        const std::string line =
            Quote(fs::read_symlink("/proc/self/exe")) + " --read-peak " + std::to_string(which) + " " + Quote(file);
        FILE* child = ::popen(line.c_str(), "r");
        const bool read = child && std::fscanf(child, "%ld %ld %ld", &figures[0], &figures[1], &figures[2]) == 3;
        if (child)
            ::pclose(child);
        if (!read) {
            state.SkipWithError("the measuring process failed");
            break;
        }
    }
    state.counters["peak_kB"] = static_cast<double>(figures[0]);
    state.counters["added_kB"] = static_cast<double>(figures[1]);
    state.counters["heap_kB"] = static_cast<double>(figures[2]);
    state.counters["tag_kB"] = static_cast<double>(kestrel::modID3::ID3v2TagSize(file)) / 1024;
    state.SetLabel(kPeakReads[which]);
}
BENCHMARK(BM_ReadPeak)->DenseRange(0, 3)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--read-peak")
        return ReadPeakChild(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TheFiles(); // made before the first timing, which would count it
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
