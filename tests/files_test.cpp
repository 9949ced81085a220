/*
 * Checks the modID3 file helpers that look for files, make temporary ones, cut bytes off a file's
 * end, and measure or copy an ID3v2 tag. Tests write small files into a TempDir and compare what a
 * helper returns or leaves on disk. Those that create temporary files also point TMPDIR at that
 * folder through ScopedTmpDir, declared after the TempDir so that the variable is restored before
 * the folder object goes. Missing files, folders and pipes are covered as well, where the helpers
 * give 0, an empty text or an empty copy.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "io/modID3.h"
#include "support/Fixtures.h"

using namespace kestrel::test;
namespace modID3 = kestrel::modID3;

namespace {

// An ID3v2 header declaring `size` bytes after it (synchsafe), with flags.
Bytes ID3v2Header(std::uint32_t size, std::uint8_t flags = 0, std::uint8_t major = 3)
{
    // Synchsafe means seven bits per byte with the high bit clear. For 990 the last two bytes are
    // 990 >> 7 = 7 and 990 & 0x7F = 94. Four such bytes hold 28 bits, so 0x0FFFFFFF is the largest
    // size that fits.
    return Bytes{'I',
                 'D',
                 '3',
                 major,
                 0,
                 flags,
                 static_cast<std::uint8_t>((size >> 21) & 0x7F),
                 static_cast<std::uint8_t>((size >> 14) & 0x7F),
                 static_cast<std::uint8_t>((size >> 7) & 0x7F),
                 static_cast<std::uint8_t>(size & 0x7F)};
}

// Sets TMPDIR for the lifetime of the object.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& value)
    {
        // getenv gives null when the variable is unset. The text is copied because the setenv that
        // follows may invalidate the pointer.
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        // With nothing saved, the variable is removed rather than set to an empty text.
        if (old_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_.c_str(), 1);
    }

private:
    std::string old_;
};

TEST(FileExists, NamesAFileOrAFolder)
{
    TempDir dir;
    WriteFile(dir.file("a"), Bytes{1});
    EXPECT_TRUE(modID3::FileExists(dir.file("a")));
    EXPECT_TRUE(modID3::FileExists(dir.path()));
    EXPECT_FALSE(modID3::FileExists(dir.file("missing")));
    EXPECT_FALSE(modID3::FileExists(""));
}

TEST(TempPath, EndsInExactlyOneSlash)
{
    TempDir dir;
    // TMPDIR with and without a final slash must give the same path, so callers can append a file
    // name directly.
    for (const std::string& value : {dir.path(), dir.path() + "/"}) {
        SCOPED_TRACE(value);
        ScopedTmpDir tmp(value);
        EXPECT_EQ(modID3::TempPath(), dir.path() + "/");
    }
}

// Prefixes under three characters are filled up with underscores, so "ab" becomes "ab_", while
// longer ones are kept whole.
TEST(TempFileName, PadsShortPrefixesAndMakesANewEmptyFile)
{
    struct Case {
        const char* prefix;
        const char* start;
    } cases[] = {{"", "___"}, {"ab", "ab_"}, {"ID3", "ID3"}, {"LONGER", "LONGER"}};
    TempDir dir;
    ScopedTmpDir tmp(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string a = modID3::TempFileName(c.prefix);
        const std::string b = modID3::TempFileName(c.prefix);
        ASSERT_FALSE(a.empty());
        EXPECT_NE(a, b);
        // rfind with position 0 can match only at the start, so this tests that the path begins
        // with the folder and the padded prefix.
        EXPECT_EQ(a.rfind(dir.path() + "/" + c.start, 0), 0u) << a;
        EXPECT_TRUE(ReadFile(a).empty());
    }
}

TEST(TempFileName, FailsWithEmptyTextWhenTheFolderIsMissing)
{
    TempDir dir;
    ScopedTmpDir tmp(dir.file("missing"));
    EXPECT_EQ(modID3::TempFileName("ID3"), "");
}

// A count that is negative, zero or larger than the file leaves it unchanged. A count equal to its
// size empties it, and 128 off 1000 leaves 872.
TEST(CutFile, CutsOnlyWhatTheFileHolds)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::int32_t count;
        std::size_t expected;
    } cases[] = {
        {"cut 128 of 1000", 1000, 128, 872},
        {"count larger than the file", 100, 128, 100},
        {"count 0", 100, 0, 100},
        {"whole file", 128, 128, 0},
        {"negative count", 100, -5, 100},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes content = Repeat(7, c.size);
        WriteFile(dir.file("f"), content);
        modID3::CutFile(dir.file("f"), c.count);
        const Bytes after = ReadFile(dir.file("f"));
        EXPECT_EQ(after, Bytes(content.begin(), content.begin() + c.expected));
    }
    modID3::CutFile(dir.file("missing"), 10); // silent
    EXPECT_FALSE(modID3::FileExists(dir.file("missing")));
}

TEST(CutFile, LeavesAFileItMayNotWrite)
{
    TempDir dir;
    WriteFile(dir.file("f"), Repeat(7, 300));
    ::chmod(dir.file("f").c_str(), 0444);
    // Mode 0444 does not stop root, so the check relies on permissions being enforced during the
    // CutFile call.
    PermissionsEnforced enforced;
    modID3::CutFile(dir.file("f"), 128);
    EXPECT_EQ(ReadFile(dir.file("f")).size(), 300u);
}

// The result is the declared size plus the 10-byte header, so 990 gives 1000, and the footer flag
// 0x10 adds 10 more for 1010. The file's real length does not limit it: 30 bytes declaring 100000
// still give 100010.
TEST(ID3v2TagSize, IsWhatTheHeaderDeclares)
{
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t size;
    } cases[] = {
        {"tag of 1000 bytes", Concat({ID3v2Header(990), Repeat(0, 2000)}), 1000},
        {"size beyond the file still counts", Concat({ID3v2Header(100000), Repeat(0, 20)}), 100010},
        {"v2.4 footer adds ten bytes", Concat({ID3v2Header(990, 0x10, 4), Repeat(0, 2000)}), 1010},
        {"largest synchsafe size", Concat({ID3v2Header(0x0FFFFFFF), Repeat(0, 20)}), 0x0FFFFFFF + 10},
        {"no tag", Repeat(0xFF, 2000), 0},
        {"lower-case id3 is no tag", Concat({FromText("id3"), Repeat(0, 100)}), 0},
        {"size byte with its high bit set", Concat({FromText("ID3"), Bytes{3, 0, 0, 0, 0, 0x80, 0}}), 0},
        {"file shorter than a header", FromText("ID3"), 0},
        {"empty file", Bytes{}, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.file("f"), c.file);
        EXPECT_EQ(modID3::ID3v2TagSize(dir.file("f")), c.size);
    }
    EXPECT_EQ(modID3::ID3v2TagSize(dir.file("missing")), 0);
    EXPECT_EQ(modID3::ID3v2TagSize(dir.path()), 0);
    EXPECT_EQ(modID3::ID3v2TagSize(""), 0);
}

// Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
// helper that waited would hang the test. The last CutFile has no expectation because returning is
// what it has to do.
TEST(FileHelpers, NeverWaitOnAFifo)
{
    TempDir dir;
    ScopedTmpDir tmp(dir.path());
    const std::string fifo = dir.file("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(modID3::ID3v2TagSize(fifo), 0);
    const std::string copy = modID3::BackupID3v2Tag(fifo);
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(ReadFile(copy).empty());
    modID3::CutFile(fifo, 1);
}

// A 90-byte body and its 10-byte header make 100, and one byte more gives 101. A file that ends
// with its tag still gives 101, the last one zero. Without a tag the copy has no extra byte
// either.
TEST(BackupID3v2Tag, CopiesTheTagAndTheByteAfterIt)
{
    struct Case {
        const char* name;
        Bytes file;
        std::size_t copied; // bytes of the file in the copy; the rest are zero
        std::size_t size;
    } cases[] = {
        {"tag followed by audio", Concat({ID3v2Header(90), Repeat('t', 90), Repeat('a', 500)}), 101, 101},
        {"file that is only its tag", Concat({ID3v2Header(90), Repeat('t', 90)}), 100, 101},
        {"no tag gives an empty copy", Repeat('a', 500), 0, 0},
    };
    TempDir dir;
    ScopedTmpDir tmp(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.file("song.mp3"), c.file);
        const std::string copy = modID3::BackupID3v2Tag(dir.file("song.mp3"));
        ASSERT_FALSE(copy.empty());
        Bytes expected(c.file.begin(), c.file.begin() + c.copied);
        // Fills up with zeros where the file had no byte after its tag: 100 copied bytes become
        // 101.
        expected.resize(c.size, 0);
        EXPECT_EQ(ReadFile(copy), expected);
        std::remove(copy.c_str());
    }
    // A missing song still gives a named, empty copy, so a non-empty name alone does not show that
    // a tag was saved.
    const std::string copy = modID3::BackupID3v2Tag(dir.file("missing.mp3"));
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(ReadFile(copy).empty());
}

} // namespace
