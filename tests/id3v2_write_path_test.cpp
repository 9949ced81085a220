// UpdateID3v2Tag and RemoveID3v2Tag on each write path: what they leave on
// disk (the file, nothing in the temporary folder or beside the file, the
// times of a file that did not change), what mutagen reads afterwards, and
// the faults of earlier write paths (concurrent updates, FIFOs and devices,
// a tag size that claims more than the file holds, long names).
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/modID3.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Entries;
using test::ScopedTempFolder;
using test::TempDir;

struct stat StatOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st;
}

std::int32_t ResultOf(const std::function<std::int32_t()>& call)
{
    try {
        return call();
    } catch (const Error& e) {
        return e.number();
    }
}

class WritePath : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::Mp3Options options;
        options.seconds = 1;
        test::MakeMp3(dir.file("plain.mp3"), options);
        audio = test::ReadFile(dir.file("plain.mp3"));
        std::filesystem::remove(dir.file("plain.mp3"));
        test::WriteFile(picture, test::Numbered(300000, 9));
    }
    std::string Tagged(const std::string& name, const std::string& frames)
    {
        test::WriteFile(dir.file(name), audio);
        test::MutagenWriteTag(dir.file(name), frames, 3, {{"picture", picture}});
        return dir.file(name);
    }
    Bytes AfterTag(const std::string& file) const
    {
        const Bytes content = test::ReadFile(file);
        return Bytes(content.begin() + modID3::ID3v2TagSize(file), content.end());
    }

    TempDir dir;
    TempDir other;
    const std::string picture = other.file("picture.bin");
    Bytes audio;
};

constexpr const char* kTitle = "TIT2(encoding=0, text=['Song'])";
constexpr const char* kWithPicture = "TIT2(encoding=0, text=['Song']), APIC(encoding=0, mime='image/png', type=3, "
                                     "desc='big', data=open(values['picture'], 'rb').read())";

TEST_F(WritePath, EachPathLeavesOnlyTheFile)
{
    struct Case {
        const char* name;
        const char* frames;
        std::function<std::int32_t(ID3Tag&, const std::string&)> write;
        bool sameFile;     // the file keeps its inode (written in place)
        bool grows;        // the file is longer afterwards
        const char* title; // what mutagen reads; nullptr: no ID3v2 tag
        const char* how;   // LastWriteV2
    } cases[] = {
        {"fits its padding", kTitle,
         [](ID3Tag& t, const std::string& f) {
             t.SetFrameV2("TIT2", Value("A longer title"));
             return t.UpdateID3v2Tag(f);
         },
         true, false, "A longer title", "in place"},
        {"grows", kTitle,
         [&](ID3Tag& t, const std::string& f) {
             t.PicturesV2()->Add(picture, "big");
             return t.UpdateID3v2Tag(f);
         },
         false, true, "Song", "rewritten"},
        {"shrinks", kWithPicture,
         [](ID3Tag& t, const std::string& f) {
             t.PicturesV2()->Remove(Value(1));
             t.SetFrameV2("TIT2", Value("Smaller"));
             return t.UpdateID3v2Tag(f);
         },
         false, false, "Smaller", "rewritten"},
        {"removal", kTitle, [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }, false, false, nullptr,
         "rewritten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedTempFolder temp;
        const std::string file = Tagged("song.mp3", c.frames);
        if (c.sameFile) {
            // The engine lays out mutagen's padding anew once; then its own stays.
            ID3Tag first;
            ASSERT_EQ(first.GetID3v2Tag(file), 2);
            ASSERT_EQ(first.UpdateID3v2Tag(file), 0);
        }
        const struct stat before = StatOf(file);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        ASSERT_EQ(ResultOf([&] { return c.write(tag, file); }), 0);
        const struct stat after = StatOf(file);
        EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
        EXPECT_EQ(after.st_size > before.st_size, c.grows);
        EXPECT_EQ(tag.LastWriteV2(), c.how);
        EXPECT_EQ(AfterTag(file), audio);
        EXPECT_TRUE(Entries(temp.path()).empty()) << "a file was left in the temporary folder";
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"song.mp3"});
        const nlohmann::json seen = test::MutagenFrames(file);
        if (c.title) {
            EXPECT_EQ(seen["frames"]["TIT2"]["text"], nlohmann::json::array({c.title})) << seen.dump();
        } else {
            EXPECT_TRUE(seen.is_null()) << seen.dump();
        }
    }
}

// An update that changes nothing the engine writes differently: the file
// is not written, so it keeps its times (and the music folder's watchers
// see no write).
TEST_F(WritePath, NothingChangedWritesNothing)
{
    const std::string file = Tagged("song.mp3", kTitle);
    {
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0); // the engine's own rendering, once
    }
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    const Bytes content = test::ReadFile(file);
    const struct stat before = StatOf(file);
    ID3Tag tag;
    EXPECT_EQ(tag.LastWriteV2(), "");
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(tag.LastWriteV2(), "unchanged");
    const struct stat after = StatOf(file);
    EXPECT_EQ(test::ReadFile(file), content);
    EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// A file of two names keeps its identity: the grown tag is copied back
// into it. An update that fails writes nothing, and says so.
TEST_F(WritePath, LastWriteTellsACopyBackAndAFailure)
{
    const std::string file = Tagged("song.mp3", kTitle);
    ASSERT_EQ(::link(file.c_str(), other.file("second.mp3").c_str()), 0);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.PicturesV2()->Add(picture, "big");
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(tag.LastWriteV2(), "copied back");
    EXPECT_EQ(test::ReadFile(other.file("second.mp3")), test::ReadFile(file));

    test::WriteFile(dir.file("broken.mp3"), test::Concat({test::FromText("ID3"), Bytes{9, 0, 0, 0, 0, 0, 1}, audio}));
    EXPECT_EQ(tag.UpdateID3v2Tag(dir.file("broken.mp3")), kInvalidArgument);
    EXPECT_EQ(tag.LastWriteV2(), "");
}

TEST_F(WritePath, NeedsNoTemporaryFolder)
{
    const std::string file = Tagged("song.mp3", kTitle);
    const ScopedTempFolder temp;
    ::setenv("TMPDIR", dir.file("missing").c_str(), 1);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.PicturesV2()->Add(picture, "big");
    EXPECT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(test::MutagenFrames(file)["frames"]["APIC:big"]["size"], 300000);
}

// 80 CJK characters and more: no name is made from the file's name, or one
// cut to fit.
TEST_F(WritePath, LongNameGrows)
{
    std::string name;
    for (int i = 0; i < 82; ++i)
        name += "\xE6\xAD\x8C";
    const std::string file = Tagged(name + ".mp3", kTitle);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.PicturesV2()->Add(picture, "big");
    EXPECT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(AfterTag(file), audio);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name + ".mp3"});
}

// Two processes that read one file and then update it at the same moment,
// one growing the ID3v2 tag with a new frame, the other adding another
// frame (even rounds) or writing the ID3v1 trailer (odd rounds): the second
// write applies to what the first wrote, so both changes are there.
TEST_F(WritePath, ConcurrentUpdatesKeepBothChanges)
{
    constexpr int kRounds = 8;
    std::vector<std::string> files;
    for (int round = 0; round < kRounds; ++round) {
        const std::string file = Tagged("song" + std::to_string(round) + ".mp3", kTitle);
        files.push_back(file);
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                const bool trailer = i == 1 && round % 2;
                ID3Tag tag;
                tag.GetID3v1Tag(file);
                tag.GetID3v2Tag(file);
                tag.SetFrameV2(i == 0 ? "TPE1" : "TALB", Value(i == 0 ? "Artist" : "Album"));
                tag.TitleV1("Trailer title");
                if (i == 0)
                    tag.PicturesV2()->Add(picture, "big"); // one of them grows the file
                char byte = 0;
                (void)!::write(ready[1], &byte, 1);
                (void)!::read(go[0], &byte, 1);
                ::_exit(ResultOf([&] { return trailer ? tag.UpdateID3v1Tag(file) : tag.UpdateID3v2Tag(file); }) == 0
                            ? 0
                            : 1);
            }
        }
        char bytes[2];
        for (int got = 0; got < 2;)
            got += std::max<int>(0, static_cast<int>(::read(ready[0], bytes, 2 - got)));
        ASSERT_EQ(::write(go[1], "ab", 2), 2);
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
    }
    const nlohmann::json seen = test::MutagenFrames(files);
    for (int round = 0; round < kRounds; ++round) {
        const std::string& file = files[static_cast<std::size_t>(round)];
        SCOPED_TRACE(file);
        const nlohmann::json& frames = seen[file]["frames"];
        EXPECT_EQ(frames["TPE1"]["text"], nlohmann::json::array({"Artist"}));
        if (round % 2) {
            const Bytes content = test::ReadFile(file);
            ASSERT_GT(content.size(), 128u);
            EXPECT_EQ(Bytes(content.end() - 128, content.end() - 115), test::FromText("TAGTrailer ti"));
        } else {
            EXPECT_EQ(frames["TALB"]["text"], nlohmann::json::array({"Album"}));
        }
    }
}

// The system calls that each path makes, as strace sees the tool make them:
// nothing written when nothing changed, one pwrite and no flush when the
// tag fits, and a growing tag built in an unnamed file that is flushed,
// linked, renamed and never opened by name; none touches $TMPDIR.
TEST_F(WritePath, SystemCallsOfEachPath)
{
    if (test::RunCommand("strace -o /dev/null true 2>/dev/null").status != 0)
        GTEST_SKIP() << "strace cannot run here";
    const ScopedTempFolder temp;
    const std::string file = Tagged("song.mp3", kTitle);
    const std::string log = other.file("strace.log");
    // The tool's arguments, FILE standing for the file and LONG for a text
    // longer than the tag's padding.
    const std::string longText(3000, 'x');
    const auto trace = [&](std::string arguments) {
        for (const auto& [token, value] : {std::pair{"FILE", file}, std::pair{"LONG", longText}})
            if (const std::size_t at = arguments.find(token); at != std::string::npos)
                arguments.replace(at, std::string(token).size(), test::ShellQuote(value));
        // LeakSanitizer cannot work under ptrace: off for a sanitizer build.
        const test::CommandResult r = test::RunCommand(
            "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o " + test::ShellQuote(log) +
            " -e trace=openat,pwrite64,write,fsync,fdatasync,rename,renameat,renameat2,linkat,copy_file_range " +
            std::string(KESTREL_TOOL_PATH) + " " + arguments + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << arguments;
        const Bytes text = test::ReadFile(log);
        return std::string(text.begin(), text.end());
    };
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // The writes to the song itself: through the descriptor of its O_RDWR open.
    const auto songWrites = [&](const std::string& text) {
        const std::size_t open = text.find("song.mp3\", O_RDWR");
        if (open == std::string::npos)
            return std::size_t{0};
        const std::size_t equals = text.find("= ", open);
        const std::string fd = text.substr(equals + 2, text.find('\n', equals) - equals - 2);
        const std::string after = text.substr(open);
        return count(after, "pwrite64(" + fd + ",") + count(after, " write(" + fd + ",");
    };
    struct Case {
        const char* name;
        const char* arguments;
        std::size_t writes, fsyncs, unnamed; // unnamed: a new file, linked and renamed once
    } cases[] = {
        // The file's own tag (mutagen's layout) is kept as it stands.
        {"nothing changed", "set --v2 -t Song FILE", 0, 0, 0},
        {"fits", "set --v2 -t 'A longer title' FILE", 1, 0, 0},
        {"grows", "set --v2 --frame TPE2=LONG FILE", 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = trace(c.arguments);
        EXPECT_EQ(songWrites(text), c.writes) << text;
        EXPECT_EQ(count(text, "fsync("), c.fsyncs) << text;
        EXPECT_EQ(count(text, "O_TMPFILE"), c.unnamed) << text;
        EXPECT_EQ(count(text, "linkat("), c.unnamed) << text;
        EXPECT_EQ(count(text, "renameat("), c.unnamed) << text;
        EXPECT_EQ(count(text, "copy_file_range(") > 0, c.unnamed > 0) << text;
        // The name given by linkat, and the rename from it: never an open.
        EXPECT_EQ(count(text, ".kestrel-") - count(text, ".kestrel-redo-"), 2 * c.unnamed) << text;
        EXPECT_EQ(count(text, temp.path()), 0u) << text;
    }
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(test::MutagenFrames(file)["frames"]["TPE2"]["text"], nlohmann::json::array({longText}));
}

// A FIFO would block an open or a read, /dev/zero never end: each public
// operation refuses them at once. Run in a child with an alarm, so that a
// fault shows as a failure rather than a hung test.
TEST_F(WritePath, FifoAndDeviceAreRefusedAtOnce)
{
    const std::string fifo = dir.file("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    using Operation = std::function<std::int32_t(ID3Tag&, const std::string&)>;
    const std::vector<std::pair<const char*, Operation>> operations = {
        {"GetID3v2Tag", [](ID3Tag& t, const std::string& f) { return t.GetID3v2Tag(f); }},
        {"GetID3v1v2Tag", [](ID3Tag& t, const std::string& f) { return t.GetID3v1v2Tag(f, true); }},
        {"UpdateID3v2Tag", [](ID3Tag& t, const std::string& f) { return t.UpdateID3v2Tag(f); }},
        {"RemoveID3v2Tag", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }},
        {"UpdateID3v1Tag", [](ID3Tag& t, const std::string& f) { return t.UpdateID3v1Tag(f); }},
        {"RemoveID3v1Tag", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v1Tag(f); }},
    };
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(file + " " + name);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(10);
                ID3Tag tag;
                ::_exit(ResultOf([&] { return operation(tag, file); }) == kPathFileAccessError ? 0 : 1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status)) << "did not return";
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "not error 75";
        }
    }
}

// A tiny file whose header claims a 256 MB tag: judged on the header and
// the file's length, with no more memory than a small file needs.
TEST_F(WritePath, ClaimedTagLargerThanTheFileIsRefusedUpFront)
{
    Bytes content = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    content.resize(2000, 0);
    const std::string file = dir.file("claim.mp3");
    test::WriteFile(file, content);
    const ScopedTempFolder temp;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rusage before {
        }, after{};
        ::getrusage(RUSAGE_SELF, &before);
        ID3Tag tag;
        tag.SetFrameV2("TIT2", Value("x"));
        const std::int32_t update = ResultOf([&] { return tag.UpdateID3v2Tag(file); });
        const std::int32_t removal = ResultOf([&] { return tag.RemoveID3v2Tag(file); });
        ::getrusage(RUSAGE_SELF, &after);
        const bool small = after.ru_maxrss - before.ru_maxrss < 32 * 1024; // KiB
        ::_exit(update == kDeviceIOError && removal == kDeviceIOError && small ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadFile(file), content);
    EXPECT_TRUE(Entries(temp.path()).empty());
    EXPECT_TRUE(modID3::BackupID3v2Tag(file).empty()) << "the backup copied past the end of the file";
}

} // namespace
} // namespace kestrel
