// A file opened for reading reads its first and its last bytes once each
// and serves the reads that lie within them from those copies: every read
// gives what a pread of the file as it was opened gives, wherever it starts
// and ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "io/PosixFile.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

constexpr std::int64_t kTail = static_cast<std::int64_t>(PosixFile::kTailSize);
constexpr std::int64_t kHead = static_cast<std::int64_t>(PosixFile::kHeadSize);

TEST(PosixFileTail, ReadsGiveTheFileAsAPreadWouldWhereverTheyLie)
{
    TempDir dir;
    const struct {
        const char* name;
        std::size_t size;
    } files[] = {
        {"a file longer than the tail", 5000},
        {"a file longer than the head and the tail", 9000},
        {"a file as long as the head", PosixFile::kHeadSize},
        {"a file shorter than the tail", 300},
        {"a file as long as the tail", PosixFile::kTailSize},
        {"an empty file", 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const Bytes content = Numbered(f.size, 3);
        const std::string path = dir.file("song.mp3");
        WriteFile(path, content);
        const auto size = static_cast<std::int64_t>(f.size);
        const struct {
            std::int64_t offset;
            std::size_t count;
        } reads[] = {
            {size - 128, 128},        // the trailer
            {size - 160, 32},         // a footer before it
            {size - kTail - 10, 100}, // across the tail's start
            {size - 10, 100},         // past the end
            {0, 10},                  // the header
            {10, 1545},               // a small tag
            {0, 4096},                // the audio after it
            {kHead - 10, 100},        // across the head's end
            {kHead - 100, 100},       // the head's last bytes
            {kHead, 10},              // right after the head
            {size - 1, 1},
            {size, 10}, // at the end
            {size - 5, 0},
        };
        const PosixFile file(path, PosixFile::Mode::Read);
        for (const auto& r : reads) {
            SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.count));
            if (r.offset < 0)
                continue;
            Bytes got(r.count + 1, 0xEE);
            const std::size_t n = file.readAt(r.offset, got.data(), r.count);
            const auto from = static_cast<std::size_t>(std::min<std::int64_t>(r.offset, size));
            const std::size_t expected = std::min(r.count, content.size() - from);
            ASSERT_EQ(n, expected);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n),
                                   content.begin() + static_cast<std::ptrdiff_t>(from)));
            EXPECT_EQ(got[n], 0xEE) << "nothing written past what was read";
        }
    }
}

// A file cut short after its open: the reads end where it ends now, as a
// pread's would, never with bytes from outside the file.
TEST(PosixFileTail, AFileCutAfterItsOpenReadsAsShortAsItIs)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Numbered(5000, 4));
    const PosixFile file(path, PosixFile::Mode::Read);
    std::filesystem::resize_file(path, 4900);
    Bytes got(128);
    EXPECT_EQ(file.readAt(5000 - 128, got.data(), got.size()), 28u);
    EXPECT_EQ(file.readAt(5000 - 64, got.data(), 64), 0u);
}

// The same for the start: bytes past the new end are not there.
TEST(PosixFileTail, AFileCutAfterItsOpenReadsItsStartAsShortAsItIs)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    const Bytes content = Numbered(5000, 5);
    WriteFile(path, content);
    const PosixFile file(path, PosixFile::Mode::Read);
    std::filesystem::resize_file(path, 100);
    Bytes got(200, 0xEE);
    ASSERT_EQ(file.readAt(40, got.data(), got.size()), 60u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 60, content.begin() + 40));
    EXPECT_EQ(got[60], 0xEE);
    EXPECT_EQ(file.readAt(200, got.data(), 100), 0u);
}

// A file moved after its first reads serves the same bytes from its new
// place; the one moved from holds none.
TEST(PosixFileTail, AMovedFileKeepsWhatItRead)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    const Bytes content = Numbered(9000, 6);
    WriteFile(path, content);
    PosixFile file(path, PosixFile::Mode::Read);
    Bytes head(100), tail(128);
    ASSERT_EQ(file.readAt(0, head.data(), head.size()), head.size());
    ASSERT_EQ(file.readAt(9000 - 128, tail.data(), tail.size()), tail.size());
    // Changed on disk: the bytes served now are the copies made before the move.
    WriteFile(path, Numbered(9000, 7));
    const PosixFile moved(std::move(file));
    Bytes got(128);
    ASSERT_EQ(moved.readAt(20, got.data(), 50), 50u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 50, content.begin() + 20));
    ASSERT_EQ(moved.readAt(9000 - 128, got.data(), 128), 128u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), content.end() - 128));
    EXPECT_FALSE(file.isOpen());
}

} // namespace
} // namespace kestrel::test
