// A song in a folder that another user can write, swapped by that user
// between Kestrel's read and its write: a symbolic link to a protected file,
// a hard link to one, a file without audio. The write goes to the song or
// fails with an error that says why; the protected files never change.

#include <gtest/gtest.h>

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "io/LockedFile.h"
#include "io/NewFileBeside.h"
#include "io/WriteTag.h"
#include "support/CliBuilders.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::TempDir;

constexpr uid_t kNobody = 65534;
// The times of the protected files, which no write may move.
constexpr struct timespec kLongAgo[2] = {{1000000, 0}, {2000000, 0}};

Bytes Song(const std::string& title)
{
    return test::Concat(
        {test::ID3v23Tag({{"TIT2", test::TextBody(title)}}, 512), test::AudioFrames(8), test::Trailer(title)});
}

// What the other user runs: a Python program under setpriv as nobody, in
// the shared folder, that swaps the song's name. "loop" swaps a symbolic
// link to each protected file and a fresh copy of the song in turn until
// it is stopped, saying "ok" once it has swapped each; "steps" does one swap a line read from its input ("link
// PATH", "hard NAME", "song") and answers "ok"; "watch" renames a link over
// every temporary name of a write it sees and moves its folders away.
constexpr const char* kRacer = R"(
import os, sys, time
mode, song = sys.argv[1], open('keep.bin', 'rb').read()
def put_song():
    with open('.copy', 'wb') as f:
        f.write(song)
    os.rename('.copy', 'song.mp3')
def put_link(path):
    try: os.unlink('.link')
    except FileNotFoundError: pass
    os.symlink(path, '.link')
    os.rename('.link', 'song.mp3')
if mode == 'loop':
    started = False
    while True:
        for path in sys.argv[2:]:
            put_link(path); time.sleep(0.0003)
            put_song(); time.sleep(0.0003)
        if not started:
            print('ok', flush=True); started = True
elif mode == 'steps':
    for line in sys.stdin:
        word, _, arg = line.strip().partition(' ')
        if word == 'link': put_link(arg)
        elif word == 'hard': os.rename(arg, 'song.mp3')
        else: put_song()
        print('ok', flush=True)
else:
    taken = 0
    while True:
        for name in os.listdir('.'):
            if '.kestrel-' not in name: continue
            try:
                if os.path.isdir(name) and not os.path.islink(name):
                    os.rename(name, 'moved' + str(taken))
                else:
                    os.symlink('/dev/null', '.w'); os.rename('.w', name)
                taken += 1
            except OSError:
                pass
)";

class Racer {
public:
    Racer(const std::string& folder, const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            std::vector<std::string> words = {
                "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", kRacer};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execvp("setpriv", argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Racer()
    {
        ::close(to_);
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(from_);
    }
    Racer(const Racer&) = delete;
    Racer& operator=(const Racer&) = delete;

    // One step of "steps"; false when the racer did not answer.
    bool Step(const std::string& line)
    {
        const std::string sent = line + "\n";
        if (::write(to_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
            return false;
        return Answered();
    }

    // Whether the racer said "ok": after each step, and once a loop has
    // swapped every name (a loaded machine may start it late).
    bool Answered()
    {
        std::string answer;
        for (char c = 0; c != '\n';) {
            const ssize_t n = ::read(from_, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                return false;
            answer.push_back(c);
        }
        return answer == "ok\n";
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

// Root works in a folder that the user nobody can write (0777, not sticky)
// on nobody's song, beside root's protected files, which nobody cannot write.
class SwappedSong : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, whose writes the other user turns against it";
        if (test::RunCommand("setpriv --reuid=65534 true").status != 0)
            GTEST_SKIP() << "setpriv cannot run here";
        ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
        shared = top.file("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        song = shared + "/song.mp3";
        test::WriteFile(song, Song("Song"));
        test::WriteFile(shared + "/keep.bin", Song("Song"));
        for (const std::string& name : {song, shared + "/keep.bin"})
            ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
        text = top.file("protected.txt");
        test::WriteFile(text, test::Repeat('t', 320));
        ASSERT_EQ(::chmod(text.c_str(), 0644), 0);
        mp3 = top.file("protected.mp3");
        test::WriteFile(mp3, Song("Root"));
        ASSERT_EQ(::chmod(mp3.c_str(), 0600), 0);
        before = {{text, test::ReadFile(text)}, {mp3, test::ReadFile(mp3)}};
        for (const auto& [name, bytes] : before) {
            ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), kLongAgo, 0), 0);
        }
    }

    // The protected files hold what they held, with the modification time
    // they had (reads, which follow links, may move the access time).
    void ExpectProtectedUnchanged() const
    {
        for (const auto& [name, bytes] : before) {
            EXPECT_EQ(test::ReadFile(name), bytes) << name;
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, kLongAgo[1].tv_sec) << name;
        }
    }

    TempDir top;
    std::string shared, song, text, mp3;
    std::map<std::string, Bytes> before;
};

std::int32_t Outcome(const std::function<std::int32_t()>& call)
{
    try {
        return call();
    } catch (const Error& e) {
        return e.number();
    }
}

// The other user swaps the song's name for a link to a protected file and
// back, over and over, while root reads and updates the song (both tags,
// in place and growing): each update writes the song or fails, refusing
// the link (70) or the file that is not the one read (75).
TEST_F(SwappedSong, ALinkSwappedInIsNeverWrittenThrough)
{
    Racer racer(shared, {"loop", text, mp3});
    ASSERT_TRUE(racer.Answered());
    std::map<std::int32_t, int> seen;
    const std::set<std::int32_t> allowed = {0, kPermissionDenied, kPathFileAccessError};
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        ID3Tag tag;
        tag.GetID3v1v2Tag(song);
        tag.SetFrameV2("TIT2", Value("Round " + std::to_string(round)));
        if (round % 3 == 0)
            tag.SetFrameV2("TPE1", Value(std::string(600 + round, 'a'))); // grows past the padding
        tag.TitleV1("Round " + std::to_string(round));
        for (const std::int32_t r :
             {Outcome([&] { return tag.UpdateID3v2Tag(song); }), Outcome([&] { return tag.UpdateID3v1Tag(song); })}) {
            ++seen[r];
            EXPECT_TRUE(allowed.count(r)) << "round " << round << ": " << r;
        }
    }
    ExpectProtectedUnchanged();
    std::cout << "[   NOTE   ] of " << 2 * kRounds << " writes: " << seen[0] << " done, " << seen[kPermissionDenied]
              << " refused the link, " << seen[kPathFileAccessError] << " found another file\n";
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[kPermissionDenied] + seen[kPathFileAccessError], 0);
}

// The same through the tool: `kestrel set` reports what it did not write;
// nothing reaches the protected files.
TEST_F(SwappedSong, ToolRunsAgainstALinkRacerWriteOnlyTheSong)
{
    Racer racer(shared, {"loop", text, mp3});
    ASSERT_TRUE(racer.Answered());
    int changed = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> args = {"set", "-t", "Run " + std::to_string(round), song};
        if (round % 2)
            args.insert(args.begin() + 1, "--preserve-times");
        const test::ToolResult r = test::RunTool(args);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
        changed += r.status == 0;
        for (const std::string& line : test::OutputLines(r.err)) {
            if (line.rfind("kestrel: " + song + ": not written (error ", 0) == 0) {
                // A trailer write answers with its number alone (70, 75); the
                // tool names the link when it is still there.
                EXPECT_TRUE(line.find("(error 70): a symbolic link of user 65534") != std::string::npos ||
                            line.find("(error 70): permission denied") != std::string::npos ||
                            line.find("(error 75): the file changed since it was read") != std::string::npos ||
                            line.find("(error 75): path/file access error") != std::string::npos ||
                            line.find("(error 13): no MPEG audio and no ID3 tag") != std::string::npos ||
                            line.find("(error 75): written, but its times could not be kept (another file is "
                                      "there now)") != std::string::npos)
                    << line;
            }
        }
    }
    ExpectProtectedUnchanged();
    std::cout << "[   NOTE   ] " << changed << " of 40 runs wrote the song\n";
}

// A hard link to root's 0600 MP3 renamed over the name after the read, and
// after Kestrel's own rename of a grown tag: another file of another owner,
// with two links, so no writer of the song could have put it there. (The
// kernel's protected_hardlinks keeps the other user from making such a
// link; the test makes them as root, as where that sysctl is off.)
TEST_F(SwappedSong, AHardLinkSwappedInAfterTheReadIsRefused)
{
    constexpr int kRounds = 40;
    for (int i = 0; i < kRounds; ++i)
        ASSERT_EQ(::link(mp3.c_str(), (shared + "/.hard" + std::to_string(i)).c_str()), 0);
    Racer racer(shared, {"steps"});
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(racer.Step("song"));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v1v2Tag(song), 2);
        tag.TitleV1("Round");
        const bool afterOwnRename = round % 2 == 1;
        if (afterOwnRename) {
            tag.SetFrameV2("TPE1", Value(std::string(2000, 'a')));
            ASSERT_EQ(tag.UpdateID3v2Tag(song), 0);
        } else {
            tag.SetFrameV2("TIT2", Value("Round"));
        }
        ASSERT_TRUE(racer.Step("hard .hard" + std::to_string(round)));
        if (afterOwnRename) {
            EXPECT_EQ(tag.UpdateID3v1Tag(song), kPathFileAccessError);
        } else {
            EXPECT_EQ(Outcome([&] { return tag.UpdateID3v2Tag(song); }), kPathFileAccessError);
            EXPECT_EQ(tag.UpdateID3v1Tag(song), kPathFileAccessError);
            EXPECT_EQ(tag.RemoveID3v2Tag(song), kPathFileAccessError);
        }
    }
    ExpectProtectedUnchanged();
}

// Who may have put the file that the name stands for now: the table of the
// owner check, on the update of the name that was read.
TEST_F(SwappedSong, AnotherFileAtTheNameIsWrittenOnlyWhereItsOwnerCouldHaveWrittenTheOneRead)
{
    struct Case {
        const char* name;
        mode_t readMode; // of the song read (nobody's, group nogroup)
        uid_t newOwner;  // of the file put in its place
        bool secondLink; // the new file has a second name
        std::int32_t result;
    } cases[] = {
        {"the same owner", 0644, kNobody, false, 0},
        {"the same owner, a second link: what remains", 0644, kNobody, true, 0},
        {"the caller's file of one link (its own earlier rename)", 0644, 0, false, 0},
        {"the caller's file of two links (a hard link planted)", 0644, 0, true, kPathFileAccessError},
        {"another user, the song not writable by its group", 0644, 1001, false, kPathFileAccessError},
        {"another user outside the song's writable group", 0664, 1001, false, kPathFileAccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(song, Song("Song"));
        ASSERT_EQ(::chown(song.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(song.c_str(), c.readMode), 0);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v1v2Tag(song), 2);
        const std::string swapped = shared + "/new.mp3";
        test::WriteFile(swapped, Song("New"));
        ASSERT_EQ(::chown(swapped.c_str(), c.newOwner, kNobody), 0);
        const std::string second = top.file("second.mp3");
        std::filesystem::remove(second);
        if (c.secondLink) {
            ASSERT_EQ(::link(swapped.c_str(), second.c_str()), 0);
        }
        ASSERT_EQ(::rename(swapped.c_str(), song.c_str()), 0);
        const Bytes held = test::ReadFile(song);
        tag.TitleV1("Written");
        EXPECT_EQ(tag.UpdateID3v1Tag(song), c.result);
        EXPECT_EQ(test::ReadFile(song) == held, c.result != 0);
        // A tag read from one name and written to another is a copy: no check.
        ID3Tag copy;
        ASSERT_EQ(copy.GetID3v1v2Tag(mp3), 2);
        copy.TitleV1("Copied");
        EXPECT_EQ(copy.UpdateID3v1Tag(song), 0);
    }
}

// The song's group (nogroup, nobody's primary group) may write it: a file
// of nobody in its place passes for root's update of a root-owned song.
TEST_F(SwappedSong, AFileOfAMemberOfTheSongsWritableGroupIsWritten)
{
    for (const mode_t mode : {mode_t{0664}, mode_t{0644}}) {
        SCOPED_TRACE(mode);
        test::WriteFile(song, Song("Song"));
        ASSERT_EQ(::chown(song.c_str(), 0, kNobody), 0);
        ASSERT_EQ(::chmod(song.c_str(), mode), 0);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v1v2Tag(song), 2);
        const std::string swapped = shared + "/new.mp3";
        test::WriteFile(swapped, Song("New"));
        ASSERT_EQ(::chown(swapped.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::rename(swapped.c_str(), song.c_str()), 0);
        tag.TitleV1("Written");
        EXPECT_EQ(tag.UpdateID3v1Tag(song), mode == 0664 ? 0 : kPathFileAccessError);
    }
}

// The check whether a file may take a tag is made on the file locked for
// the write: a file of the same owner without audio and without tags,
// swapped in after the read, is refused (13) with MP3FilesOnly, by every
// write, and left as it is.
TEST_F(SwappedSong, MP3FilesOnlyJudgesTheLockedFile)
{
    Racer racer(shared, {"steps"});
    const std::string plain = shared + "/plain.txt";
    for (const bool only : {true, false}) {
        SCOPED_TRACE(only);
        test::WriteFile(plain, test::Repeat('x', 4000));
        ASSERT_EQ(::chown(plain.c_str(), kNobody, kNobody), 0);
        ASSERT_TRUE(racer.Step("song"));
        ID3Tag tag;
        tag.MP3FilesOnly(only);
        ASSERT_EQ(tag.GetID3v1v2Tag(song), 2);
        tag.SetFrameV2("TIT2", Value("Written"));
        tag.TitleV1("Written");
        ASSERT_TRUE(racer.Step("hard plain.txt"));
        const Bytes held = test::ReadFile(song);
        EXPECT_EQ(tag.UpdateID3v2Tag(song), only ? kTypeMismatch : 0);
        EXPECT_EQ(tag.UpdateID3v1Tag(song), only ? kTypeMismatch : 0);
        EXPECT_EQ(tag.RemoveID3v1Tag(song), only ? kTypeMismatch : 0);
        EXPECT_EQ(test::ReadFile(song) == held, only);
    }
    // What passes: audio without tags, a trailer alone, an ID3v2 tag alone.
    const Bytes passing[] = {test::AudioFrames(8), test::Concat({test::Repeat('x', 300), test::Trailer("T")}),
                             test::ID3v23Tag({{"TIT2", test::TextBody("T")}}, 400)};
    for (const Bytes& content : passing) {
        test::WriteFile(plain, content);
        ID3Tag tag;
        tag.MP3FilesOnly(true);
        tag.TitleV1("Written");
        EXPECT_EQ(tag.UpdateID3v1Tag(plain), 0);
    }
}

// Without O_TMPFILE a growing write names its new file: another user who
// watches the folder renames a link over every such name it sees, or moves
// the folder that holds it. Every write still lands in the song.
TEST_F(SwappedSong, AWatcherOfTheFolderCannotStopGrowingWrites)
{
    for (const bool unnamed : {false, true}) {
        SCOPED_TRACE(unnamed);
        modID3::NewFileBeside::UnnamedFiles() = unnamed;
        const Racer watcher(shared, {"watch"});
        Bytes audio = test::Concat({test::AudioFrames(8), test::Trailer("Song")});
        for (int round = 0; round < 100; ++round) {
            const std::int64_t oldSize =
                static_cast<std::int64_t>(modID3::LockedFile(song).length()) - static_cast<std::int64_t>(audio.size());
            const Bytes tag = test::ID3v23Tag({{"TIT2", test::TextBody("Round " + std::to_string(round))}},
                                              static_cast<std::size_t>(600 + 10 * round));
            EXPECT_EQ(test::ErrorOf([&] { modID3::WriteTag(song, oldSize, tag); }), 0) << round;
        }
        modID3::NewFileBeside::UnnamedFiles() = true;
        const Bytes content = test::ReadFile(song);
        ASSERT_GT(content.size(), audio.size());
        EXPECT_EQ(Bytes(content.end() - static_cast<std::ptrdiff_t>(audio.size()), content.end()), audio);
    }
    ExpectProtectedUnchanged();
}

} // namespace
} // namespace kestrel
