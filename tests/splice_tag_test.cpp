/*
 * Checks modID3::SpliceTag, which puts the first newSize bytes of a tag file in place of the first
 * oldSize bytes of a song and keeps everything behind them. The tests look at content, inode,
 * permission bits and the folder listing, so a replaced file, a lost mode or a leftover temporary
 * file each show up. Failures must give the expected error code and leave the song as it was.
 * Cases that need a size limit or fewer rights run through helpers that report an Outcome, which
 * is examined afterwards.
 */
#include <kestrel/Error.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "files/SpliceTag.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Entries;
using test::ErrorOf;
using test::Numbered;
using test::TempDir;

// The inode number tells a file rewritten in place from one that another file has replaced under
// the same name.
ino_t InodeOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0);
    return st.st_ino;
}

// The mask keeps the permission, set-id and sticky bits and drops the file type that st_mode also
// holds.
mode_t ModeOf(const std::string& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(SpliceTag, NewTagThenEverythingAfterTheOldOne)
{
    // Only equal sizes leave the audio where it is, so only those cases, 0 and 0 included, expect
    // the same inode.
    struct Case {
        const char* name;
        std::size_t oldSize;
        std::size_t newSize;
        bool inPlace;
    } cases[] = {
        {"grows", 300, 5000, false},
        {"shrinks", 5000, 300, false},
        {"same size is written in place", 2048, 2048, true},
        {"no old tag", 0, 700, false},
        {"removal", 900, 0, false},
        {"nothing to do", 0, 0, true},
        {"rest longer than a copy block", 100, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        const std::string tag = dir.file("tag.bin");
        // The case name selects the size: the one containing "block" gets 3 MiB + 5 = 3145733
        // bytes, the others 4000. Renaming that case would silently drop the long copy.
        const std::size_t rest = std::string(c.name).find("block") != std::string::npos ? (3u << 20) + 5 : 4000;
        const Bytes oldTag = Numbered(c.oldSize, 1);
        const Bytes audio = Numbered(rest, 99);
        const Bytes newTag = Numbered(c.newSize, 50);
        test::WriteFile(file, test::Concat({oldTag, audio}));
        // The tag file holds more than the new tag: only NewTagSize bytes count.
        test::WriteFile(tag, test::Concat({newTag, Bytes{0xEE}}));
        // 0640 differs from the 0644 a new file commonly gets, so a replacement that does not take
        // over the mode is noticed.
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        const ino_t before = InodeOf(file);

        modID3::SpliceTag(file, static_cast<std::int64_t>(c.oldSize), tag, static_cast<std::int64_t>(c.newSize));

        EXPECT_EQ(test::ReadFile(file), test::Concat({newTag, audio}));
        EXPECT_EQ(InodeOf(file) == before, c.inPlace);
        EXPECT_EQ(ModeOf(file), 0640u);
        // The exact listing fails if a temporary file stays behind.
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3", "tag.bin"}));
    }
}

TEST(SpliceTag, ReplacesTheTargetOfASymbolicLink)
{
    TempDir dir;
    const std::string target = dir.file("real.mp3");
    const std::string link = dir.file("link.mp3");
    test::WriteFile(target, test::Concat({Numbered(10, 1), Numbered(100, 2)}));
    test::WriteFile(dir.file("tag.bin"), Numbered(30, 3));
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    // The link's target is relative, so it has to be resolved against the link's folder and not
    // the working directory.
    ASSERT_EQ(::symlink("real.mp3", link.c_str()), 0);

    modID3::SpliceTag(link, 10, dir.file("tag.bin"), 30);

    // Renaming a new file over the link's own name would turn the link into a regular file and
    // leave real.mp3 with its old tag. Hence both the link and its target are checked.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real.mp3");
    EXPECT_EQ(test::ReadFile(target), test::Concat({Numbered(30, 3), Numbered(100, 2)}));
    EXPECT_EQ(ModeOf(target), 0604u);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.mp3", "real.mp3", "tag.bin"}));
}

// A write that stops part way (a full disk; here a file size limit) leaves
// the file whole and nothing beside it.
TEST(SpliceTag, AWriteThatStopsHalfWayChangesNothing)
{
    // Each limit is below the size of the finished file. Growing needs 5000 + 4000 = 9000 bytes
    // and stops at 6000, within the audio; the last case stops at 1000, still within the new tag.
    struct Case {
        const char* name;
        std::int64_t oldSize;
        std::int64_t newSize;
        std::int64_t sizeLimit;
    } cases[] = {
        {"grows", 300, 5000, 6000},
        {"shrinks", 5000, 300, 2000},
        {"removal", 900, 0, 2000},
        {"limit within the new tag", 300, 5000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        // The song and the tag file are written before the limit applies, so they may be larger
        // than it.
        const Bytes content = test::Concat({Numbered(static_cast<std::size_t>(c.oldSize), 1), Numbered(4000, 99)});
        test::WriteFile(file, content);
        test::WriteFile(dir.file("tag.bin"), Numbered(static_cast<std::size_t>(c.newSize), 50));

        const test::Outcome outcome = test::RunWithFileSizeLimit(c.sizeLimit, [&] {
            modID3::SpliceTag(file, c.oldSize, dir.file("tag.bin"), c.newSize);
            return 0;
        });

        // Going over a file size limit raises SIGXFSZ, which by default ends the process, so a
        // crash is told apart from a reported error.
        EXPECT_FALSE(outcome.crashed);
        EXPECT_EQ(outcome.error, kDeviceIOError);
        EXPECT_EQ(test::ReadFile(file), content);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3", "tag.bin"}));
    }
}

TEST(SpliceTag, BadInputChangesNothing)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const std::string tag = dir.file("tag.bin");
    const Bytes content = Numbered(1000, 4);
    test::WriteFile(file, content);
    test::WriteFile(tag, Numbered(50, 5));
    ASSERT_EQ(::symlink("nowhere.mp3", dir.file("dangling.mp3").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.mp3").c_str(), 0755), 0);
    // The size cases miss by one byte: 1001 against a song of 1000 bytes, and 51 against a tag
    // file of 50.
    struct Case {
        const char* name;
        std::string fileName;
        std::int64_t oldSize;
        std::string tagName;
        std::int64_t newSize;
        std::int32_t error;
    } cases[] = {
        {"missing file", dir.file("missing.mp3"), 0, tag, 50, kFileNotFound},
        {"dangling link", dir.file("dangling.mp3"), 0, tag, 50, kFileNotFound},
        {"empty name", "", 0, tag, 50, kBadFileName},
        {"folder", dir.file("folder.mp3"), 0, tag, 50, kPathFileAccessError},
        {"old tag past the end", file, 1001, tag, 50, kDeviceIOError},
        {"negative old size", file, -1, tag, 50, kDeviceIOError},
        {"new tag shorter than declared", file, 10, tag, 51, kDeviceIOError},
        {"missing tag file", file, 10, dir.file("none.bin"), 20, kFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { modID3::SpliceTag(c.fileName, c.oldSize, c.tagName, c.newSize); }), c.error);
        // Checked even where the call names another file. The listing also shows that neither
        // missing.mp3 nor the link's target nowhere.mp3 was created.
        EXPECT_EQ(test::ReadFile(file), content);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"dangling.mp3", "folder.mp3", "song.mp3", "tag.bin"}));
    }
}

TEST(SpliceTag, ReadOnlyFileOrFolderIsPermissionDenied)
{
    // A new size of 20 equals the old one and covers the in-place write; 80 makes the file grow.
    // In the last case the song itself is writable, but its folder admits no new file.
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        std::int64_t newSize;
    } cases[] = {
        {"read-only file", 0444, 0777, 80},
        {"read-only file, same size", 0444, 0777, 20},
        {"unreadable file", 0222, 0777, 80},
        {"read-only folder", 0666, 0555, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        const Bytes content = Numbered(500, 6);
        test::WriteFile(file, content);
        test::WriteFile(dir.file("tag.bin"), Numbered(80, 7));
        // The tag file stays readable whatever the umask, so the denial can only come from the
        // song or its folder.
        ASSERT_EQ(::chmod(dir.file("tag.bin").c_str(), 0644), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folderMode), 0);

        // Root passes permission checks regardless of the mode bits, so the call has to run
        // without those rights.
        const test::Outcome outcome = test::RunUnprivileged([&] {
            modID3::SpliceTag(file, 20, dir.file("tag.bin"), c.newSize);
            return 0;
        });

        EXPECT_FALSE(outcome.crashed);
        EXPECT_EQ(outcome.error, kPermissionDenied);
        // Gives the folder its write permission back, without which its entries could not be
        // deleted during cleanup.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
        EXPECT_EQ(test::ReadFile(file), content);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"song.mp3", "tag.bin"}));
    }
}

// Offsets beyond 2^31 work, and the holes of a sparse file are not written
// out, so this costs a few kilobytes of disk.
TEST(SpliceTag, ThreeGigabyteSparseFile)
{
    TempDir dir;
    const std::string file = dir.file("big.mp3");
    // 3 GiB + 12345 = 3221237817 bytes, more than a signed 32-bit offset can hold.
    const std::int64_t length = (std::int64_t{3} << 30) + 12345;
    const Bytes head = Numbered(4096, 8);
    const Bytes tail = Numbered(5000, 9);
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        // Writing just before the end sets the file's length and leaves a hole between the 4096
        // bytes of head and this tail.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), length - 5000), 5000);
        ::close(fd);
    }
    const Bytes newTag = Numbered(300, 10);
    test::WriteFile(dir.file("tag.bin"), newTag);

    // Replacing 200 bytes with 300 moves everything behind the tag by 100.
    modID3::SpliceTag(file, 200, dir.file("tag.bin"), 300);

    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, length + 100);
    // st_blocks counts units of 512 bytes, so this allows less than 1 MiB of disk for a length of
    // about 3 GiB.
    EXPECT_LT(st.st_blocks * 512, std::int64_t{1} << 20); // still sparse
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The start covers the new tag and the rest of the head: 300 + 4096 - 200 = 4196 bytes. The
    // middle is read at 2 GiB, inside the hole, and must be zeros.
    Bytes start(4196), end(5000), middle(1000);
    EXPECT_EQ(::pread(fd, start.data(), start.size(), 0), 4196);
    EXPECT_EQ(::pread(fd, middle.data(), middle.size(), std::int64_t{2} << 30), 1000);
    EXPECT_EQ(::pread(fd, end.data(), end.size(), length + 100 - 5000), 5000);
    ::close(fd);
    EXPECT_EQ(start, test::Concat({newTag, Bytes(head.begin() + 200, head.end())}));
    EXPECT_EQ(middle, Bytes(1000, 0));
    EXPECT_EQ(end, tail);
}

} // namespace
} // namespace kestrel
