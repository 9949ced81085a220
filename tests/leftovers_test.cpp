// What killed writes leave in a folder that others can write: the private
// folder in which a growing write named its new file goes with that file
// once nothing uses them, and stays while anything does or when it holds
// what no Kestrel write puts there.
#include <gtest/gtest.h>

#include <kestrel/Leftovers.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "io/NewFileBeside.h"
#include "io/WriteTag.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

void MakeOld(const std::string& path)
{
    const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<Leftover> LeftoversIn(const std::string& folder)
{
    std::vector<Leftover> found = FindLeftovers({folder}, true);
    std::erase_if(found, [&](const Leftover& l) { return l.path.rfind(folder + "/", 0) != 0; });
    return found;
}

// The folder of its own that a write of a growing tag made in a folder that
// others can write, killed while it copied the audio; empty when the write
// ended first.
std::string KillGrowingWrite(const std::string& song)
{
    const pid_t child = ::fork();
    if (child == 0) {
        modID3::NewFileBeside::UnnamedFiles() = false;
        try {
            modID3::WriteTag(song, 100, Numbered(5000, 3));
        } catch (...) {
        }
        ::_exit(0);
    }
    const fs::path folder = fs::path(song).parent_path();
    std::string made;
    while (made.empty() && ::waitpid(child, nullptr, WNOHANG) == 0) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_directory() && !fs::is_empty(entry.path(), ec))
                made = entry.path().string();
        std::this_thread::yield();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return fs::exists(made) ? made : std::string();
}

TEST(Leftovers, APrivateFolderThatAKillLeftGoesWithItsNewFile)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string song = dir.file("song.mp3");
    const Bytes before = Concat({Numbered(100, 1), Numbered(64u << 20, 2)});
    WriteFile(song, before);
    const std::string folder = KillGrowingWrite(song);
    if (folder.empty())
        GTEST_SKIP() << "the write ended before it could be killed";
    EXPECT_EQ(ReadFile(song), before);
    EXPECT_TRUE(modID3::IsSiblingName(fs::path(folder).filename().string())) << folder;

    const std::vector<Leftover> found = LeftoversIn(dir.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, folder);
    EXPECT_EQ(found[0].kind, Leftover::Kind::PrivateFolder);
    std::string message;
    EXPECT_EQ(CleanLeftover(found[0], false, message), CleanOutcome::InUse) << "just made: " << message;

    for (const auto& entry : fs::directory_iterator(folder))
        MakeOld(entry.path());
    MakeOld(folder);
    EXPECT_EQ(CleanLeftover(found[0], true, message), CleanOutcome::Removed) << message;
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(CleanLeftover(found[0], false, message), CleanOutcome::Removed) << message;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(ReadFile(song), before);
    EXPECT_TRUE(LeftoversIn(dir.path()).empty());
}

// Private folders made by hand, aged: each is kept while anything uses it
// or holds what no write of Kestrel's puts there; a folder of that name
// that others may enter is none of Kestrel's and is looked into as any.
TEST(Leftovers, APrivateFolderInUseOrNotKestrelsStays)
{
    struct Case {
        const char* name;
        mode_t mode;
        std::vector<std::string> files; // new files inside, aged
        bool lockFirst = false;         // a live write holds the first one locked
        bool openFolder = false;        // a live process holds the folder open
        CleanOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"empty", 0700, {}, false, false, CleanOutcome::Removed},
        {"two new files",
         0700,
         {".song.mp3.kestrel-Aa1111", ".song.mp3.kestrel-Bb2222"},
         false,
         false,
         CleanOutcome::Removed},
        {"a locked new file", 0700, {".song.mp3.kestrel-Aa1111"}, true, false, CleanOutcome::InUse},
        {"the folder held open", 0700, {".song.mp3.kestrel-Aa1111"}, false, true, CleanOutcome::InUse},
        {"a file of another name", 0700, {"notes.txt"}, false, false, CleanOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.file(".song.mp3.kestrel-Zz9Zz9");
        ASSERT_EQ(::mkdir(folder.c_str(), c.mode), 0);
        std::vector<int> held;
        for (const std::string& name : c.files) {
            WriteFile(folder + "/" + name, Bytes(10, 1));
            MakeOld(folder + "/" + name);
        }
        if (c.lockFirst) {
            held.push_back(::open((folder + "/" + c.files[0]).c_str(), O_RDONLY));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
        MakeOld(folder);
        pid_t holder = -1;
        if (c.openFolder) {
            // Another process: the cleaner's own descriptors do not count.
            holder = ::fork();
            if (holder == 0) {
                const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
                (void)fd;
                ::pause();
                ::_exit(0);
            }
            for (int i = 0; i < 1000; ++i) {
                bool open = false;
                std::error_code ec;
                for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(holder) + "/fd", ec))
                    open = open || fs::equivalent(fd.path(), folder, ec);
                if (open)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const std::vector<Leftover> found = LeftoversIn(dir.path());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, Leftover::Kind::PrivateFolder);
        std::string message;
        EXPECT_EQ(CleanLeftover(found[0], true, message), c.outcome) << message;
        EXPECT_TRUE(fs::exists(folder));
        EXPECT_EQ(CleanLeftover(found[0], false, message), c.outcome) << message;
        EXPECT_EQ(fs::exists(folder), c.outcome != CleanOutcome::Removed);
        if (c.outcome == CleanOutcome::Failed) {
            EXPECT_NE(message.find("notes.txt"), std::string::npos) << message;
        }
        if (c.outcome != CleanOutcome::Removed) {
            for (const std::string& name : c.files) {
                EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
            }
        }
        for (const int fd : held)
            ::close(fd);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }

    // Others may enter it: an ordinary folder, whose new files are listed.
    TempDir dir;
    const std::string folder = dir.file(".song.mp3.kestrel-Zz9Zz9");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    WriteFile(folder + "/.song.mp3.kestrel-Aa1111", Bytes(10, 1));
    const std::vector<Leftover> found = LeftoversIn(dir.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, Leftover::Kind::NewFile);
    EXPECT_EQ(found[0].path, folder + "/.song.mp3.kestrel-Aa1111");
}

} // namespace
} // namespace kestrel::test
