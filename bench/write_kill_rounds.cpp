// Kills writes with SIGKILL at random moments and looks at what they left:
//
// - growing updates (UpdateID3v2Tag on a 10 MB file whose tag grows past
//   its room; new files unnamed and named): every file must be the old one
//   or the new one, and nothing may be left beside it or in $TMPDIR;
// - copies back (the same file with a second hard link): after the next
//   open, old or new;
// - in-place writes of a tag with a 1 MB picture, in two orders: the whole
//   tag region in one pwrite, and WriteTag's write of the changed bytes
//   only, for a title of the same length and for new picture bytes: how
//   often the tag is torn (neither old nor new);
// - Kestrel's in-place writes of that tag (WriteTag of a same-size picture,
//   UpdateID3v2Tag of a same-size picture and of a longer title), which go
//   through a record beside the file: torn as the kill left them, and
//   after the next write's open, which finishes them (none may be torn).
//
//   write_kill_rounds [ROUNDS] [FOLDER]   (default 100 rounds a case, in $TMPDIR)
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchFolder.h"
#include "io/LockedFile.h"
#include "io/NewFileBeside.h"
#include "io/WriteTag.h"
#include "io/modID3.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

Bytes ReadAll(const std::string& name)
{
    Bytes bytes(fs::file_size(name));
    FILE* in = std::fopen(name.c_str(), "rb");
    if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        throw std::runtime_error("cannot read " + name);
    std::fclose(in);
    return bytes;
}

void WriteAll(const std::string& name, const Bytes& bytes)
{
    FILE* out = std::fopen(name.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        throw std::runtime_error("cannot write " + name);
    std::fclose(out);
}

std::size_t Entries(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Runs `work` in a child; with a delay, kills it that long after the child
// began `work` (the fork itself not counted; the wait spins, for a delay of
// microseconds). Returns how long `work` ran in the child when not killed.
double RunChild(
    const std::function<void()>& work, double killAfterSeconds, const std::function<void()>& childSetup = [] {})
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        double seconds = 0;
        childSetup();
        (void)!::write(channel[1], &seconds, 1);
        const auto start = Clock::now();
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        (void)!::write(channel[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(channel[1]);
    char started = 0;
    (void)!::read(channel[0], &started, 1);
    const auto start = Clock::now();
    if (killAfterSeconds >= 0) {
        while (std::chrono::duration<double>(Clock::now() - start).count() < killAfterSeconds) {
        }
        ::kill(child, SIGKILL);
    }
    double seconds = 0;
    const bool reported = ::read(channel[0], &seconds, sizeof seconds) == sizeof seconds;
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return reported ? seconds : -1;
}

struct Tally {
    int old = 0, fresh = 0, torn = 0, leftovers = 0;
};

void Report(const char* name, int rounds, const Tally& t, double seconds)
{
    std::printf("%-52s %4d rounds (unkilled %.3f ms): old %d, new %d, neither %d; rounds that left a file %d\n", name,
                rounds, seconds * 1000, t.old, t.fresh, t.torn, t.leftovers);
}

// One case: `prepare` makes the old file, `work` is the write, `settle` what
// a later operation does (nothing, or an open that finishes a copy back).
void KillRounds(
    const char* name, int rounds, const std::string& file, const std::string& folderToWatch,
    std::size_t entriesExpected, const std::function<void()>& prepare, const std::function<void()>& work,
    const std::function<void()>& settle, const std::string& temporary, const std::function<void()>& childSetup = [] {})
{
    prepare();
    const Bytes old = ReadAll(file);
    // The unkilled duration, from the fork to the end, and the new file.
    double seconds = 1e9;
    Bytes fresh;
    for (int i = 0; i < 3; ++i) {
        prepare();
        seconds = std::min(seconds, RunChild(work, -1, childSetup));
        fresh = ReadAll(file);
    }
    if (fresh == old)
        throw std::runtime_error(std::string(name) + ": the write changes nothing");
    std::mt19937 random(42);
    std::uniform_real_distribution<double> moment(0, seconds * 1.1);
    Tally tally;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        RunChild(work, moment(random), childSetup);
        settle();
        const Bytes after = ReadAll(file);
        if (after == old)
            ++tally.old;
        else if (after == fresh)
            ++tally.fresh;
        else
            ++tally.torn;
        if (Entries(folderToWatch) != entriesExpected || Entries(temporary) != 0) {
            ++tally.leftovers;
            for (const auto& entry : fs::directory_iterator(folderToWatch))
                if (entry.path() != file && entry.path().filename() != "other.mp3")
                    fs::remove(entry.path());
            for (const auto& entry : fs::directory_iterator(temporary))
                fs::remove(entry.path());
        }
    }
    Report(name, rounds, tally, seconds);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string base = argc > 2 ? argv[2] : kestrel::modID3::TempPath();
    const std::string root = base + "/kestrel-kill-rounds";
    fs::remove_all(root);
    const std::string dir = root + "/music", temporary = root + "/tmp", work = root + "/work";
    for (const auto& d : {dir, temporary, work})
        fs::create_directories(d);
    ::setenv("TMPDIR", temporary.c_str(), 1);

    // Real MPEG audio repeated to 10 MB, under a small tag that Kestrel wrote.
    const std::string sample = work + "/sample.mp3";
    if (std::system(
            ("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=5 -f wav - | lame --quiet - " + sample)
                .c_str()) != 0)
        return 1;
    Bytes audio = ReadAll(sample);
    const std::size_t block = audio.size();
    while (audio.size() < (10u << 20))
        audio.insert(audio.end(), audio.begin(), audio.begin() + static_cast<std::ptrdiff_t>(block));
    const std::string source = work + "/source.mp3";
    WriteAll(source, audio);
    {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(source);
        tag.SetFrameV2("TIT2", kestrel::Value("Title A"));
        tag.UpdateID3v2Tag(source);
    }
    const Bytes sourceBytes = ReadAll(source);

    const std::string file = dir + "/song.mp3";
    const auto plain = [&] { WriteAll(file, sourceBytes); };
    const auto grow = [&] {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.CommentsV2()->Add(std::string(5000, 'c'), "grown");
        if (tag.UpdateID3v2Tag(file) != 0)
            throw std::runtime_error("update failed");
    };
    const auto nothing = [] {};
    KillRounds("growing update, unnamed new file", rounds, file, dir, 1, plain, grow, nothing, temporary);
    kestrel::modID3::NewFileBeside::UnnamedFiles() = false;
    KillRounds("growing update, named new file", rounds, file, dir, 1, plain, grow, nothing, temporary);
    kestrel::modID3::NewFileBeside::UnnamedFiles() = true;

    // A second name: the new content is copied back, then the next open finishes it.
    const std::string other = dir + "/other.mp3";
    const auto linked = [&] {
        fs::remove(other);
        WriteAll(file, sourceBytes);
        fs::create_hard_link(file, other);
    };
    const auto reopen = [&] {
        try {
            const kestrel::modID3::LockedFile next(file);
        } catch (...) {
        }
    };
    KillRounds("growing update, copied back (hard link)", rounds, file, dir, 2, linked, grow, reopen, temporary);
    fs::remove(other);

    // A tag with a 1 MB picture and padding, written in place.
    Bytes picture(1 << 20);
    std::mt19937 random(7);
    for (auto& b : picture)
        b = static_cast<unsigned char>(random());
    WriteAll(work + "/a.bin", picture);
    for (auto& b : picture)
        b = static_cast<unsigned char>(random());
    WriteAll(work + "/b.bin", picture);
    const std::string pictured = work + "/pictured.mp3";
    WriteAll(pictured, sourceBytes);
    {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(pictured);
        tag.PicturesV2()->Add(work + "/a.bin", "Front");
        tag.UpdateID3v2Tag(pictured);
    }
    const Bytes before = ReadAll(pictured);
    const auto tagSize = static_cast<std::size_t>(kestrel::modID3::ID3v2TagSize(pictured));
    // The same tag with the other picture (same size) and with another title.
    Bytes otherPicture = before, otherTitle = before;
    {
        const Bytes a = ReadAll(work + "/a.bin");
        const auto where =
            std::search(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(tagSize), a.begin(), a.end()) -
            before.begin();
        std::copy(picture.begin(), picture.end(), otherPicture.begin() + where);
        const Bytes title = {'T', 'i', 't', 'l', 'e', ' ', 'A'};
        const auto t = std::search(before.begin(), before.end(), title.begin(), title.end()) - before.begin();
        otherTitle[static_cast<std::size_t>(t) + 6] = 'B';
    }
    const auto inPlace = [&](const Bytes& newFile, bool whole) {
        return [&, whole] {
            const kestrel::ByteString tag(newFile.begin(), newFile.begin() + static_cast<std::ptrdiff_t>(tagSize));
            if (whole) {
                const kestrel::modID3::LockedFile target(file);
                target.file().writeAt(0, tag.data(), tag.size());
            } else {
                kestrel::modID3::WriteTag(file, static_cast<std::int64_t>(tagSize), tag);
            }
        };
    };
    const auto restore = [&] { WriteAll(file, before); };
    const auto titleUpdate = [&] {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", kestrel::Value("Title B"));
        if (tag.UpdateID3v2Tag(file) != 0)
            throw std::runtime_error("update failed");
    };
    KillRounds("in place, UpdateID3v2Tag of the title (1 MB picture)", rounds, file, dir, 1, restore, titleUpdate,
               nothing, temporary);
    const auto pictureUpdate = [&] {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.PicturesV2()->Remove(1);
        tag.PicturesV2()->Add(work + "/b.bin", "Front");
        if (tag.UpdateID3v2Tag(file) != 0)
            throw std::runtime_error("update failed");
    };
    const auto longerTitleUpdate = [&] {
        kestrel::ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", kestrel::Value("Title A, a longer one"));
        if (tag.UpdateID3v2Tag(file) != 0)
            throw std::runtime_error("update failed");
    };
    const auto swapPicture = [&] {
        const kestrel::ByteString tag(otherPicture.begin(),
                                      otherPicture.begin() + static_cast<std::ptrdiff_t>(tagSize));
        kestrel::modID3::WriteTag(file, static_cast<std::int64_t>(tagSize), tag);
    };
    // The next write's open finishes what the record beside the file holds;
    // the record is then gone. Until then the file is as the kill left it.
    const auto nextWrite = [&] { const kestrel::modID3::LockedFile next(file); };
    for (const auto& [name, write] :
         {std::pair<const char*, std::function<void()>>{"WriteTag, same-size picture", swapPicture},
          {"UpdateID3v2Tag, same-size picture", pictureUpdate},
          {"UpdateID3v2Tag, longer title", longerTitleUpdate}}) {
        KillRounds((std::string("recorded: ") + name + ", as killed").c_str(), rounds, file, dir, 1, restore, write,
                   nothing, temporary);
        KillRounds((std::string("recorded: ") + name + ", next write").c_str(), rounds, file, dir, 1, restore, write,
                   nextWrite, temporary);
    }
    const Bytes& pictureFile = otherPicture;
    const Bytes& titleFile = otherTitle;
    KillRounds("in place, new picture, whole tag in one pwrite", rounds, file, dir, 1, restore,
               inPlace(pictureFile, true), nothing, temporary);
    KillRounds("in place, new picture, changed bytes only", rounds, file, dir, 1, restore, inPlace(pictureFile, false),
               nothing, temporary);
    KillRounds("in place, new title, whole tag in one pwrite", rounds, file, dir, 1, restore, inPlace(titleFile, true),
               nothing, temporary);
    KillRounds("in place, new title, changed bytes only", rounds, file, dir, 1, restore, inPlace(titleFile, false),
               nothing, temporary);

    // Only the write itself, the file opened before the clock starts: the
    // moment of the kill falls within the pwrite.
    static int fd = -1;
    const auto openFile = [&] { fd = ::open(file.c_str(), O_WRONLY); };
    const auto pwriteOnly = [&](const Bytes& newFile, std::size_t from, std::size_t to) {
        return [&, from, to] {
            if (::pwrite(fd, newFile.data() + from, to - from, static_cast<off_t>(from)) !=
                static_cast<ssize_t>(to - from))
                throw std::runtime_error("short write");
        };
    };
    const auto span = [&](const Bytes& newFile) {
        std::size_t first = 0, last = tagSize;
        while (first < tagSize && newFile[first] == before[first])
            ++first;
        while (last > first && newFile[last - 1] == before[last - 1])
            --last;
        return std::pair<std::size_t, std::size_t>{first, last};
    };
    const auto [pictureFirst, pictureLast] = span(pictureFile);
    const auto [titleFirst, titleLast] = span(titleFile);
    std::printf("changed bytes: picture %zu, title %zu, of a %zu-byte tag\n", pictureLast - pictureFirst,
                titleLast - titleFirst, tagSize);
    KillRounds("during the pwrite: new picture, whole tag", rounds * 5, file, dir, 1, restore,
               pwriteOnly(pictureFile, 0, tagSize), nothing, temporary, openFile);
    KillRounds("during the pwrite: new picture, changed bytes", rounds * 5, file, dir, 1, restore,
               pwriteOnly(pictureFile, pictureFirst, pictureLast), nothing, temporary, openFile);
    KillRounds(
        "during the pwrite: new picture, back to front", rounds * 5, file, dir, 1, restore,
        [&] {
            for (std::size_t end = tagSize; end > 0;) {
                const std::size_t from = end > 65536 ? end - 65536 : 0;
                if (::pwrite(fd, pictureFile.data() + from, end - from, static_cast<off_t>(from)) < 0)
                    throw std::runtime_error("write failed");
                end = from;
            }
        },
        nothing, temporary, openFile);
    KillRounds("during the pwrite: new title, whole tag", rounds * 5, file, dir, 1, restore,
               pwriteOnly(titleFile, 0, tagSize), nothing, temporary, openFile);
    KillRounds("during the pwrite: new title, changed bytes", rounds * 5, file, dir, 1, restore,
               pwriteOnly(titleFile, titleFirst, titleLast), nothing, temporary, openFile);
    fs::remove_all(root);
    return 0;
}
