// The file layer of a tag write: each path (nothing changed, in place,
// rewritten, copied back), what it keeps, how it fails, and the lock.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "io/CopyBack.h"
#include "io/LockedFile.h"
#include "io/NewFileBeside.h"
#include "io/TagPadding.h"
#include "io/WriteTag.h"
#include "io/modID3.h"
#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/KilledWrites.h"

namespace kestrel {
namespace {

using modID3::TagWrite;
using test::Bytes;
using test::Entries;
using test::ErrorOf;
using test::Numbered;
using test::TempDir;

// stat follows symbolic links, so a link's name gives the inode and mode of the file it points to.
// A failed call is reported but does not stop the test, and the caller then gets a zeroed struct.
struct stat StatOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st;
}

// Both kinds of new file: unnamed (O_TMPFILE) and the named fallback.
class NewFileKinds : public ::testing::TestWithParam<bool> {
protected:
    // UnnamedFiles() hands out a process-wide switch, so it has to be set before each test body
    // creates a file.
    void SetUp() override { modID3::NewFileBeside::UnnamedFiles() = GetParam(); }
    // Back to true, the value that the plain WriteTag tests after this suite run with.
    void TearDown() override { modID3::NewFileBeside::UnnamedFiles() = true; }
};

INSTANTIATE_TEST_SUITE_P(WriteTag, NewFileKinds, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unnamed" : "named"; });

TEST_P(NewFileKinds, NewTagThenEverythingAfterTheOldOne)
{
    struct Case {
        const char* name;
        std::size_t oldSize;
        std::size_t newSize;
        TagWrite path;
        std::size_t rest = 4000;
    } cases[] = {
        {"grows", 300, 5000, TagWrite::Rewritten},
        {"shrinks", 5000, 300, TagWrite::Rewritten},
        {"same size is written in place", 2048, 2048, TagWrite::InPlace},
        {"same size across pages, through a record", 12288, 12288, TagWrite::Recorded},
        {"no old tag", 0, 700, TagWrite::Rewritten},
        {"removal", 900, 0, TagWrite::Rewritten},
        {"nothing to do", 0, 0, TagWrite::Unchanged},
        {"rest longer than a copy block", 100, 200, TagWrite::Rewritten, (3u << 20) + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        const Bytes audio = Numbered(c.rest, 99);
        const Bytes newTag = Numbered(c.newSize, 50);
        test::WriteFile(file, test::Concat({Numbered(c.oldSize, 1), audio}));
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        const ino_t before = StatOf(file).st_ino;

        EXPECT_EQ(modID3::WriteTag(file, static_cast<std::int64_t>(c.oldSize), newTag), c.path);

        EXPECT_EQ(test::ReadFile(file), test::Concat({newTag, audio}));
        EXPECT_EQ(StatOf(file).st_ino == before, c.path != TagWrite::Rewritten);
        EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
}

// The same bytes again: no write at all, so the file's times stay.
TEST(WriteTag, NothingChangedKeepsTheFileAndItsTimes)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes tag = Numbered(3000, 5);
    test::WriteFile(file, test::Concat({tag, Numbered(5000, 6)}));
    // A time far in the past, so that even a write within the same second as the setup would show
    // in st_mtim.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    // Taken after utimensat, because that call itself moves st_ctim.
    const struct stat before = StatOf(file);

    EXPECT_EQ(modID3::WriteTag(file, 3000, tag), TagWrite::Unchanged);

    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // utimensat cannot set st_ctim, so this also catches a write whose st_mtim was put back
    // afterwards. The nanoseconds matter since the whole test can run within one second.
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// A same-size write finds every byte that differs, wherever it lies: at
// either end, on the edges of the compare steps and of the blocks that are
// read from the file, and several far apart.
TEST(WriteTag, SameSizeWriteTakesEveryDifferingByte)
{
    constexpr std::size_t kTag = 70000; // more than one block read from the file
    const std::vector<std::vector<std::size_t>> cases = {
        {0},    {1},     {255},   {256},      {257},         {511, 512},
        {4095}, {65535}, {65536}, {kTag - 1}, {0, kTag - 1}, {300, 40000, 69000},
    };
    const Bytes audio = Numbered(5000, 6);
    for (const bool inMemory : {false, true}) {
        for (const std::vector<std::size_t>& at : cases) {
            SCOPED_TRACE(::testing::Message() << (inMemory ? "in memory, " : "from the file, ") << at.front());
            TempDir dir;
            const std::string file = dir.file("song.mp3");
            const Bytes old = Numbered(kTag, 5);
            Bytes tag = old;
            for (const std::size_t i : at)
                tag[i] ^= 0x5A;
            test::WriteFile(file, test::Concat({old, audio}));
            if (inMemory) {
                const modID3::LockedFile target(file);
                EXPECT_NE(
                    modID3::WriteTag(target, ByteString(old.begin(), old.end()), ByteString(tag.begin(), tag.end())),
                    TagWrite::Unchanged);
            } else {
                EXPECT_NE(modID3::WriteTag(file, kTag, ByteString(tag.begin(), tag.end())), TagWrite::Unchanged);
            }
            EXPECT_EQ(test::ReadFile(file), test::Concat({tag, audio}));
        }
    }
}

TEST_P(NewFileKinds, ReplacesTheTargetOfASymbolicLink)
{
    TempDir dir;
    const std::string target = dir.file("real.mp3");
    const std::string link = dir.file("link.mp3");
    test::WriteFile(target, test::Concat({Numbered(10, 1), Numbered(100, 2)}));
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // The link's text is relative and is resolved against the link's own folder, not the working
    // directory of the test.
    ASSERT_EQ(::symlink("real.mp3", link.c_str()), 0);

    // Growing from 10 to 30 bytes forces a new file. Renaming it over the name as given would
    // replace the link itself and leave real.mp3 with its old content, which the checks below rule
    // out.
    modID3::WriteTag(link, 10, Numbered(30, 3));

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real.mp3");
    EXPECT_EQ(test::ReadFile(target), test::Concat({Numbered(30, 3), Numbered(100, 2)}));
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0604u);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.mp3", "real.mp3"}));
}

// A name of 255 bytes (85 CJK characters) leaves no room for a longer name
// beside it: the fallback name is cut to fit NAME_MAX.
TEST_P(NewFileKinds, LongestNameGrows)
{
    TempDir dir;
    std::string name;
    // Whole characters of 3 bytes are added while the result stays within 251. The loop ends at
    // 249 bytes, 83 characters, and ".mp3" makes it 253, so a suffix of three bytes or more would
    // already pass the limit of 255.
    while (name.size() + 3 <= 251)
        name += "\xE6\xAD\x8C"; // 歌
    name += ".mp3";
    ASSERT_LE(name.size(), 255u);
    const std::string file = dir.file(name);
    test::WriteFile(file, test::Concat({Numbered(100, 1), Numbered(1000, 2)}));
    EXPECT_EQ(modID3::WriteTag(file, 100, Numbered(5000, 3)), TagWrite::Rewritten);
    EXPECT_EQ(test::ReadFile(file), test::Concat({Numbered(5000, 3), Numbered(1000, 2)}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{name}));
    // The shortened name must still be recognised by IsSiblingName, so the cut may not remove the
    // part which that check looks for.
    const std::string sibling = modID3::SiblingName(name);
    EXPECT_LE(sibling.size(), 255u);
    EXPECT_TRUE(modID3::IsSiblingName(sibling));
}

// A write that stops part way (a full disk; here a file size limit at every
// step of the write) leaves the file as it was and nothing beside it.
TEST_P(NewFileKinds, AWriteThatStopsAtAnyPointChangesNothing)
{
    struct Case {
        const char* name;
        std::int64_t oldSize;
        std::int64_t newSize;
        // A second hard link sends the write through the copy back, where the failure must also
        // leave the original file untouched.
        bool hardLink = false;
    } cases[] = {
        {"grows", 300, 5000},     {"shrinks", 5000, 300},         {"removal", 900, 0},
        {"in place", 2000, 2000}, {"copy back", 300, 5000, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::OpenToAll(dir.path());
        const std::string file = dir.file("song.mp3");
        const Bytes content = test::Concat({Numbered(static_cast<std::size_t>(c.oldSize), 1), Numbered(4000, 99)});
        const Bytes newTag = Numbered(static_cast<std::size_t>(c.newSize), 50);
        const std::int64_t newLength = c.newSize + 4000;
        std::vector<std::string> entries = {"song.mp3"};
        test::WriteFile(file, content);
        if (c.hardLink) {
            ASSERT_EQ(::link(file.c_str(), dir.file("other.mp3").c_str()), 0);
            // Goes in front because the vector is compared in order, and "other.mp3" sorts before
            // "song.mp3".
            entries.insert(entries.begin(), "other.mp3");
        }
        // The in-place write reaches only the end of the tag.
        const std::int64_t needed = c.oldSize == c.newSize ? c.newSize : newLength;
        // In place, the limits 0 to 1996 fail and those from 2495 on succeed. In the other cases
        // each limit tried stays below what is needed, such as 8982 at most against 9000 for
        // "grows".
        for (std::int64_t limit = 0; limit <= newLength; limit += 499) {
            SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(limit));
            // Each round starts from the old content, since a round whose limit was high enough
            // leaves the new tag in the file.
            test::WriteFile(file, content);
            const test::Outcome outcome = test::RunWithFileSizeLimit(limit, [&] {
                modID3::WriteTag(file, c.oldSize, newTag);
                return 0;
            });
            // Exceeding a file size limit raises SIGXFSZ, whose default action ends the process.
            // The write has to survive that and report kDeviceIOError instead.
            EXPECT_FALSE(outcome.crashed);
            EXPECT_EQ(outcome.error, limit < needed ? kDeviceIOError : 0);
            EXPECT_EQ(test::ReadFile(file), limit < needed ? content : test::Concat({newTag, Numbered(4000, 99)}));
            EXPECT_EQ(Entries(dir.path()), entries);
        }
    }
}

TEST(WriteTag, BadInputChangesNothing)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes content = Numbered(1000, 4);
    test::WriteFile(file, content);
    ASSERT_EQ(::symlink("nowhere.mp3", dir.file("dangling.mp3").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.mp3").c_str(), 0755), 0);
    // Opening a FIFO for reading alone waits for a writer unless the open is non-blocking, so this
    // case also shows that the call returns.
    ASSERT_EQ(::mkfifo(dir.file("pipe.mp3").c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::string fileName;
        // The old size is the caller's claim and is checked against the file: 1001 for a file of
        // 1000 bytes is refused, and so is -1.
        std::int64_t oldSize;
        std::int32_t error;
    } cases[] = {
        {"missing file", dir.file("missing.mp3"), 0, kFileNotFound},
        {"dangling link", dir.file("dangling.mp3"), 0, kFileNotFound},
        {"empty name", "", 0, kBadFileName},
        {"folder", dir.file("folder.mp3"), 0, kPathFileAccessError},
        {"FIFO", dir.file("pipe.mp3"), 0, kPathFileAccessError},
        {"device", "/dev/zero", 0, kPathFileAccessError},
        {"old tag past the end", file, 1001, kDeviceIOError},
        {"negative old size", file, -1, kDeviceIOError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { modID3::WriteTag(c.fileName, c.oldSize, Numbered(50, 5)); }), c.error);
        // song.mp3 is compared after each case, also where another name was the target.
        EXPECT_EQ(test::ReadFile(file), content);
        // The list also shows that neither missing.mp3 nor nowhere.mp3, the target of the dangling
        // link, was created by the attempt.
        EXPECT_EQ(Entries(dir.path()),
                  (std::vector<std::string>{"dangling.mp3", "folder.mp3", "pipe.mp3", "song.mp3"}));
    }
}

// A folder that takes no new file still takes a tag that fits its room; a
// tag that does not fit names the folder.
TEST(WriteTag, ReadOnlyFileOrFolder)
{
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        std::int64_t newSize;
        std::int32_t error;
        // Empty means that only the error number is checked, not the text.
        const char* message = "";
    } cases[] = {
        {"read-only file", 0444, 0777, 80, kPermissionDenied},
        {"read-only file, same size", 0444, 0777, 20, kPermissionDenied},
        {"unreadable file", 0222, 0777, 80, kPermissionDenied},
        {"read-only folder, grows", 0666, 0555, 80, kPermissionDenied, "grew past its room of 20 bytes"},
        {"read-only folder, removal", 0666, 0555, 0, kPermissionDenied, "removing the ID3v2 tag moves the audio"},
        {"read-only folder, fits", 0666, 0555, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        const Bytes content = Numbered(500, 6);
        test::WriteFile(file, content);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);
        std::string message;
        std::int32_t error = 0;
        {
            // Root is not bound by mode bits, so the guard is needed for the refusals to happen.
            // It covers the write alone: the checks below, which read even the file of mode 0222,
            // run after it has ended.
            const test::PermissionsEnforced enforced;
            try {
                modID3::WriteTag(file, 20, Numbered(static_cast<std::size_t>(c.newSize), 7));
            } catch (const Error& e) {
                error = e.number();
                message = e.what();
            }
        }
        // Write permission on the folder is needed to delete its entries again when the test is
        // done with it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
        EXPECT_EQ(error, c.error) << message;
        if (*c.message) {
            // A result of 0 from rfind with position 0 means "starts with": the text must open
            // with the folder's path rather than the file's, as it is the folder that refused.
            EXPECT_EQ(message.rfind(dir.path() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // Only the last case succeeds. Its 20 new bytes fill the old room exactly, so the other
        // 480 bytes stay where they are and no new file is needed.
        const Bytes expected =
            c.error ? content : test::Concat({Numbered(20, 7), Bytes(content.begin() + 20, content.end())});
        EXPECT_EQ(test::ReadFile(file), expected);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
}

// Offsets beyond 2^31 work, and the holes of a sparse file are not written
// out, so this costs a few kilobytes of disk.
TEST(WriteTag, ThreeGigabyteSparseFile)
{
    TempDir dir;
    const std::string file = dir.file("big.mp3");
    // 3221237817 bytes, beyond what a signed 32-bit offset can hold.
    const std::int64_t length = (std::int64_t{3} << 30) + 12345;
    const Bytes head = Numbered(4096, 8);
    const Bytes tail = Numbered(5000, 9);
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        // Writing the last 5000 bytes at their final offset sets the length of the file and leaves
        // everything between head and tail as a hole.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), length - 5000), 5000);
        ::close(fd);
    }
    const Bytes newTag = Numbered(300, 10);

    modID3::WriteTag(file, 200, newTag);

    const struct stat st = StatOf(file);
    // The tag grows from 200 to 300 bytes, so the length and all that follows the tag move by 100.
    EXPECT_EQ(st.st_size, length + 100);
    // st_blocks counts units of 512 bytes whatever the block size of the file system. Copying the
    // hole as real zeros would make this about 3 GiB instead of under 1 MiB.
    EXPECT_LT(st.st_blocks * 512, std::int64_t{1} << 20); // still sparse
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // 4196 is the new tag of 300 bytes plus the 3896 bytes of the head that followed the old one.
    Bytes start(4196), end(5000), middle(1000);
    EXPECT_EQ(::pread(fd, start.data(), start.size(), 0), 4196);
    // 2 GiB lies inside the hole, which has to read as zeros after the move too.
    EXPECT_EQ(::pread(fd, middle.data(), middle.size(), std::int64_t{2} << 30), 1000);
    EXPECT_EQ(::pread(fd, end.data(), end.size(), length + 100 - 5000), 5000);
    ::close(fd);
    EXPECT_EQ(start, test::Concat({newTag, Bytes(head.begin() + 200, head.end())}));
    EXPECT_EQ(middle, Bytes(1000, 0));
    EXPECT_EQ(end, tail);
}

// Other hard links see the new content: it is copied back into the file.
TEST(WriteTag, HardLinkedFileIsCopiedBack)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, test::Concat({Numbered(100, 1), Numbered(3000, 2)}));
    ASSERT_EQ(::link(file.c_str(), dir.file("other.mp3").c_str()), 0);
    const ino_t inode = StatOf(file).st_ino;

    // Replacing the file by a rename would give song.mp3 a new inode and leave other.mp3 with the
    // old content, hence the different path although the tag grows as in a plain rewrite.
    EXPECT_EQ(modID3::WriteTag(file, 100, Numbered(700, 3)), TagWrite::CopiedBack);

    EXPECT_EQ(StatOf(file).st_ino, inode);
    EXPECT_EQ(test::ReadFile(dir.file("other.mp3")), test::Concat({Numbered(700, 3), Numbered(3000, 2)}));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"other.mp3", "song.mp3"}));
}

// A copy back killed at a random moment: the next write's open, through
// either name, finishes it from the record beside the file. A read before
// it changes nothing: it reads the file as the copy left it and tells of
// the pending copy.
TEST(WriteTag, KilledCopyBackIsFinishedByTheNextOpen)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes audio = Numbered(24u << 20, 2);
    const Bytes oldContent = test::Concat({Numbered(100, 1), audio});
    const Bytes newContent = test::Concat({Numbered(9000, 3), audio});
    int finished = 0, recovered = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::WriteFile(file, oldContent);
        if (round == 0) {
            ASSERT_EQ(::link(file.c_str(), dir.file("other.mp3").c_str()), 0);
        }
        const std::string record = dir.file(modID3::CopyBackName(StatOf(file).st_ino));
        // Killed once the record is there, a little later each round.
        recovered += test::KillDuringCopyBack(file, 100, Numbered(9000, 3), round * 400);
        if (round % 3 == 2) {
            const Bytes cut = test::ReadFile(file);
            ID3Tag reader;
            reader.GetID3v1v2Tag(file);
            EXPECT_EQ(test::ReadFile(file), cut);
            EXPECT_EQ(reader.PendingCopy().empty() ? "" : reader.PendingCopy().substr(0, record.size() + 2),
                      std::filesystem::exists(record) ? record + ": " : "");
        }
        {
            const modID3::LockedFile next(round % 3 == 1 ? dir.file("other.mp3") : file);
        }
        const Bytes after = test::ReadFile(file);
        EXPECT_TRUE(after == newContent || (after == oldContent && !std::filesystem::exists(record)));
        finished += after == newContent;
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"other.mp3", "song.mp3"}));
    }
    std::cout << "[   NOTE   ] " << recovered << " of 6 kills left a record to finish; " << finished
              << " files hold the new content\n";
}

// An in-place write is one pwrite where it stays within a page; across
// pages it goes through a record beside the file, and where the folder
// takes no new file (so no record), it is one pwrite all the same.
TEST(WriteTag, InPlaceWritesAcrossPagesGoThroughARecordWhereTheFolderTakesOne)
{
    struct Case {
        const char* name;
        std::size_t first, last; // the bytes that change
        bool folderTakesFiles;
        TagWrite path;
    } cases[] = {
        {"within one page", 4100, 8000, true, TagWrite::InPlace},
        {"the last byte of one page and the first of the next", 4095, 4097, true, TagWrite::Recorded},
        {"across many pages", 10, 20000, true, TagWrite::Recorded},
        {"across pages, in a folder that takes no new file", 10, 20000, false, TagWrite::InPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.folderTakesFiles && ::geteuid() != 0) {
            std::cout << "[   NOTE   ] " << c.name << ": left out, as only root runs as another user\n";
            continue;
        }
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        const Bytes oldTag = Numbered(24000, 1);
        Bytes newTag = oldTag;
        for (std::size_t i = c.first; i < c.last; ++i)
            newTag[i] ^= 0x5A;
        const Bytes audio = Numbered(5000, 2);
        test::WriteFile(file, test::Concat({oldTag, audio}));
        const auto write = [&] { return static_cast<std::int32_t>(modID3::WriteTag(file, 24000, newTag)); };
        if (c.folderTakesFiles) {
            EXPECT_EQ(write(), static_cast<std::int32_t>(c.path));
        } else {
            // The file is the other user's, the folder root's own.
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            const test::Outcome o = test::RunUnprivileged(write);
            EXPECT_FALSE(o.crashed);
            EXPECT_EQ(o.error, 0);
            EXPECT_EQ(o.result, static_cast<std::int32_t>(c.path));
        }
        EXPECT_EQ(test::ReadFile(file), test::Concat({newTag, audio}));
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
}

// The record of a write across pages is made before any byte of the file
// is written: the file is written once, after the record is linked (a
// write before it would leave a torn tag for a kill to find).
TEST(WriteTag, InPlaceWriteAcrossPagesWritesTheFileOnlyAfterItsRecord)
{
    if (test::RunCommand("strace -o /dev/null true 2>/dev/null").status != 0)
        GTEST_SKIP() << "strace cannot run here";
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, Numbered(5000, 2));
    {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TPE2", Value(std::string(6000, 'x')));
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    }
    const std::string log = dir.file("strace.log");
    const test::CommandResult r = test::RunCommand(
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o " + test::ShellQuote(log) + " -e trace=openat,pwrite64,linkat " +
        std::string(KESTREL_TOOL_PATH) + " set --v2 --frame TPE2=" + std::string(6000, 'y') + " " +
        test::ShellQuote(file) + " 2>/dev/null");
    ASSERT_EQ(r.status, 0);
    const Bytes bytes = test::ReadFile(log);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t open = text.find("song.mp3\", O_RDWR");
    ASSERT_NE(open, std::string::npos) << text;
    const std::size_t equals = text.find("= ", open);
    const std::string fd = text.substr(equals + 2, text.find('\n', equals) - equals - 2);
    const std::size_t record = text.find(".kestrel-redo-", open);
    const std::size_t firstWrite = text.find("pwrite64(" + fd + ",", open);
    ASSERT_NE(record, std::string::npos) << text;
    ASSERT_NE(firstWrite, std::string::npos) << text;
    EXPECT_LT(record, firstWrite) << text;
    EXPECT_EQ(text.find("pwrite64(" + fd + ",", firstWrite + 1), std::string::npos) << text;
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3", "strace.log"}));
}

// In-place writes of a tag with a 1 MB picture killed at moments from the
// record's making on: the new picture of the same size (WriteTag of the
// changed bytes), a longer title (an update, whose later frames move).
// After the next write's open the tag is the old one or the new one, never
// torn; a read in between changes nothing.
TEST(WriteTag, KilledInPlaceWritesOfALargeTagAreFinishedByTheNextWrite)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes a = Numbered(1u << 20, 3), b = Numbered(1u << 20, 4);
    test::WriteFile(dir.file("a.bin"), a);
    test::WriteFile(file, test::UntaggedMp3());
    {
        ID3Tag tag;
        tag.SetFrameV2("TIT2", Value("Title"));
        tag.PicturesV2()->Add(dir.file("a.bin"), "Front");
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    }
    std::filesystem::remove(dir.file("a.bin"));
    const Bytes old = test::ReadFile(file);
    const auto tagSize = modID3::ID3v2TagSize(file);
    Bytes swapped = old;
    const auto at = std::search(old.begin(), old.end(), a.begin(), a.end()) - old.begin();
    std::copy(b.begin(), b.end(), swapped.begin() + at);
    const ByteString swappedTag(swapped.begin(), swapped.begin() + tagSize);
    const auto longerTitle = [&] {
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", Value("A longer title"));
        tag.UpdateID3v2Tag(file);
    };
    test::WriteFile(dir.file("copy.mp3"), old);
    {
        ID3Tag tag;
        tag.GetID3v2Tag(dir.file("copy.mp3"));
        tag.SetFrameV2("TIT2", Value("A longer title"));
        ASSERT_EQ(tag.UpdateID3v2Tag(dir.file("copy.mp3")), 0);
    }
    const Bytes titled = test::ReadFile(dir.file("copy.mp3"));
    std::filesystem::remove(dir.file("copy.mp3"));
    ASSERT_EQ(titled.size(), old.size());

    struct Case {
        const char* name;
        std::function<void()> write;
        const Bytes& fresh;
    } cases[] = {
        {"same-size picture", [&] { modID3::WriteTag(file, tagSize, swappedTag); }, swapped},
        {"longer title", longerTitle, titled},
    };
    for (const Case& c : cases) {
        int cut = 0;
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            test::WriteFile(file, old);
            const std::string record = dir.file(modID3::CopyBackName(StatOf(file).st_ino));
            const bool left = test::KillOnceRecorded(file, c.write, round * 50);
            cut += left;
            if (left) {
                const Bytes killed = test::ReadFile(file);
                ID3Tag reader;
                reader.GetID3v2Tag(file);
                EXPECT_NE(reader.PendingCopy(), "");
                EXPECT_EQ(test::ReadFile(file), killed);
            }
            {
                const modID3::LockedFile next(file);
            }
            const Bytes after = test::ReadFile(file);
            EXPECT_TRUE(after == old || after == c.fresh);
            EXPECT_TRUE(after == c.fresh || !left);
            EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
        }
        std::cout << "[   NOTE   ] " << c.name << ": " << cut << " of 8 kills left a record to finish\n";
    }
}

// Two processes write one file at once: the lock puts one after the other,
// and each sees the file the other left (here: each adds 1 to a counter
// that the tag's bytes hold, growing the tag so that the file is replaced).
TEST(WriteTag, ConcurrentWritesApplyOneAfterTheOther)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    // The tag is 10 bytes: a 4-byte field holding 10, then 6 more. The field is both the counter
    // and the tag's size.
    test::WriteFile(file, test::Concat({Bytes{0, 0, 0, 10}, Numbered(6, 1), Numbered(20000, 2)}));
    const auto increment = [&] {
        for (int i = 0; i < 20; ++i) {
            // Held from the read to the end of the write, which is why WriteTag gets the locked
            // file and not its name. With a lock around the write alone, both processes could read
            // the same n and one increment would be lost.
            const modID3::LockedFile target(file);
            Bytes size(4);
            target.file().readAt(0, size.data(), 4);
            // Big-endian in bytes 2 and 3, which is enough for the 50 reached at the end.
            const std::uint32_t n = (std::uint32_t{size[2]} << 8) | size[3];
            // One byte longer each time. From n = 10 comes a tag of 11 bytes: 0, 0, 0, 11 and
            // seven times 0xAB.
            Bytes tag(n + 1, 0xAB);
            tag[0] = tag[1] = 0;
            tag[2] = static_cast<std::uint8_t>((n + 1) >> 8);
            tag[3] = static_cast<std::uint8_t>(n + 1);
            modID3::WriteTag(target, n, tag);
        }
        return 0;
    };
    pid_t children[2];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit so that it does not go on to run the remaining tests. Its
        // exit status carries the result, as a failed expectation in the child would not reach the
        // parent.
        if (child == 0)
            ::_exit(ErrorOf(increment) == 0 ? 0 : 1);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Bytes after = test::ReadFile(file);
    // Starting at 10, two processes add 20 each. A lost update would leave less than 50.
    EXPECT_EQ((after[2] << 8) | after[3], 10 + 40);
    EXPECT_EQ(after.size(), 50u + 20000u);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
}

// The cases pin down when the old room is kept and when a new size is chosen. A tag of 3500 bytes
// would have only 596 left up to 4096, under the minimum of 1024, so it goes on to 8192; one of
// 3072 leaves exactly 1024 and stops at 4096.
TEST(TagPadding, GrowsToA4KiBBoundaryAndKeepsTheRoom)
{
    struct Case {
        const char* name;
        // oldRoom is the whole space of the old tag and oldPadding the part of it that was
        // padding. With a room of 1 MiB, 100 bytes of old padding let the room go, while padding
        // that filled nearly all of it is kept.
        std::int64_t tagSize, oldRoom, oldPadding, padding;
    } cases[] = {
        {"new tag", 100, 0, 0, 4096 - 100},
        {"grows past its room", 5000, 4096, 0, 8192 - 5000},
        {"one KiB at least", 3500, 0, 0, 8192 - 3500},
        {"on a boundary already", 3072, 0, 0, 1024},
        {"fits: fills the room", 3000, 4096, 96, 1096},
        {"fits exactly", 4096, 4096, 0, 0},
        {"shrinks a little: keeps the room", 1000, 60000, 100, 59000},
        {"a picture went: the room goes too", 1000, 1 << 20, 100, 4096 - 1000},
        {"large padding that was there stays", 1100, 1 << 20, (1 << 20) - 1000, (1 << 20) - 1100},
        {"never past the 28-bit size", 0x0FFFFFFF, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the last case tagSize counts the 10-byte ID3v2 header, which the 28-bit size field
        // leaves out. So 0x0FFFFFFF bytes still have room for 10 more.
        EXPECT_EQ(modID3::TagPadding(c.tagSize, c.oldRoom, c.oldPadding), c.padding);
    }
}

} // namespace
} // namespace kestrel
