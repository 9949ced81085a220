// A file opened for reading reads its last bytes once and serves the reads
// that lie within them from that copy: every read gives what a pread of the
// file as it was opened gives, wherever it starts and ends.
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

TEST(PosixFileTail, ReadsGiveTheFileAsAPreadWouldWhereverTheyLie)
{
    TempDir dir;
    const struct {
        const char* name;
        std::size_t size;
    } files[] = {
        {"a file longer than the tail", 5000},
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

} // namespace
} // namespace kestrel::test
