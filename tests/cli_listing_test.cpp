// The compact listings of show: --short, one line per file with the usual
// fields, and --format, one line per file from a pattern of fields.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// With no frames the file gets no tag at all, rather than an empty one.
std::string Song(const TempDir& dir, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& frames)
{
    return PutFile(dir, name, Concat({frames.empty() ? Bytes() : TextFramesTag(3, frames), UntaggedMp3()}));
}

TEST(CliListing, ShortAndFormatGiveOneLinePerFile)
{
    const TempDir dir;
    // Artist and album artist differ so that the output shows which was used: --short prints Art,
    // while %albumartist|artist% takes Band.
    const std::string full = Song(dir, "a.mp3",
                                  {{"TRCK", "7/12"},
                                   {"TPE1", "Art"},
                                   {"TPE2", "Band"},
                                   {"TIT2", "Song"},
                                   {"TALB", "LP"},
                                   {"TYER", "2026"},
                                   {"TCON", "(9)Metal"}});
    // The escape byte must come out as the text \033, so that a title cannot send commands to the
    // terminal.
    const std::string part = Song(dir, "b.mp3", {{"TIT2", "Only a title\x1b[2J"}});
    const std::string bare = Song(dir, "c.mp3", {});
    const std::string missing = dir.file("missing.mp3");

    const ToolResult brief = RunTool({"show", "-s", full, part, bare, missing});
    EXPECT_EQ(brief.status, 1);
    // A missing field takes its punctuation with it here, so the bare song shows only its length.
    EXPECT_EQ(brief.out, full + ": 07. Art - Song (LP, 2026) [0:02]\n" + part + ": Only a title\\033[2J [0:02]\n" +
                             bare + ": [0:02]\n");
    EXPECT_NE(brief.err.find(missing + ": not read (error 53)"), std::string::npos) << brief.err;

    // Literal text in a pattern stays even where a field is empty: without track and artist, the
    // second line begins with two spaces and "- ".
    const ToolResult formatted =
        RunTool({"show", "-q", "--format",
                 "%track:02% %albumartist|artist% - %title% [%length%] %genre%, %bitrate% kbit/s", full, part});
    EXPECT_EQ(formatted.status, 0) << formatted.err;
    EXPECT_EQ(formatted.out, "07 Band - Song [0:02] Metal, 128 kbit/s\n  - Only a title\\033[2J [0:02] , 128 kbit/s\n");
    // The :? drops the "-" after the absent disc. Without :02 the track 7/12 prints as 7, and the
    // slash comes from the pattern.
    EXPECT_EQ(RunTool({"show", "-q", "--format", "%disc:?%-%track%/%file%", full}).out, "7/" + full + "\n");

    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"show", "--format", "%nothing%", full},
             {"show", "--format", "%title%", "--json", full},
             {"show", "-s", "--json", full},
         })
        EXPECT_EQ(RunTool(bad).status, 2) << bad[2];
}

} // namespace
} // namespace kestrel::test
