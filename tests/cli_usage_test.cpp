// Arguments in the order of other taggers: picture add with the image first
// is a usage error that shows the tool's order, and no file is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

TEST(CliUsage, PictureAddWithTheImageFirstShowsTheOrder)
{
    const TempDir dir;
    const std::string song = dir.file("song.mp3");
    WriteFile(song, SampleMp3());
    const std::string cover = dir.file("cover.png");
    MakeImage(cover);
    // An image without an extension is known by its bytes.
    const std::string bare = dir.file("cover");
    WriteFile(bare, ReadFile(cover));
    const std::string other = dir.file("other.mp3");
    WriteFile(other, SampleMp3());
    for (const std::vector<std::string>& files :
         std::vector<std::vector<std::string>>{{cover, song}, {bare, song}, {cover, song, other}, {song, other}}) {
        std::vector<std::string> args = {"picture", "add"};
        args.insert(args.end(), files.begin(), files.end());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.status, 2) << files.front();
        EXPECT_NE(r.err.find("the MP3 files come first and the image last: kestrel picture add FILE... IMAGE"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(ReadFile(song) == SampleMp3());
    }
    EXPECT_EQ(RunTool({"picture", "add", "-q", song, cover}).status, 0);
}

} // namespace
} // namespace kestrel::test
