// tags-from-name: the fields that file names give by a pattern of rename's
// fields, as mutagen reads them back; names that do not match are reported
// and their files left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

// Names read by patterns, the frames mutagen then reads: text between the
// fields, folders of the path, digits for track, disc and year (leading
// zeros dropped), as few characters as the rest lets a field take, an
// optional disc present and absent, non-Latin names.
TEST(CliTagsFromName, SetsTheFieldsThatTheNameGives)
{
    struct Case {
        const char* name; // below the test's folder
        const char* pattern;
        nlohmann::json v2; // the frames of the written tag
    };
    const std::vector<Case> cases = {
        {"a/07 - Song.mp3", "%track% - %title%", {{"TRCK", "7"}, {"TIT2", "Song"}}},
        {"a/01 - Some Band - A - B.mp3",
         "%track% - %artist% - %title%",
         {{"TRCK", "1"}, {"TPE1", "Some Band"}, {"TIT2", "A - B"}}},
        {"Band/1999 - Album/03 Title.mp3",
         "%artist%/%year% - %album%/%track% %title%",
         {{"TPE1", "Band"}, {"TYER", "1999"}, {"TALB", "Album"}, {"TRCK", "3"}, {"TIT2", "Title"}}},
        {"b/2-05 Two.mp3", "%disc:?%-%track% %title%", {{"TPOS", "2"}, {"TRCK", "5"}, {"TIT2", "Two"}}},
        {"b/05 One.mp3", "%disc:?%-%track% %title%", {{"TRCK", "5"}, {"TIT2", "One"}}},
        {"c/Пикник - Фиолетово-черный.mp3", "%artist% - %title%", {{"TPE1", "Пикник"}, {"TIT2", "Фиолетово-черный"}}},
        {"c/Jazz (x) [000].mp3", "%genre% (%composer%) [%track:02%]", {{"TCON", "Jazz"}, {"TCOM", "x"}, {"TRCK", "0"}}},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = PutFile(dir, c.name, UntaggedMp3());
        const ToolResult r = RunTool({"tags-from-name", "-q", "-p", c.pattern, song});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MutagenTags({song})[song]["v2"], c.v2);
    }
}

// A name that does not match is reported and left alone, the other files
// of the batch tagged; a dry run tells the changes (the trailer's among
// them where the file has one) and writes nothing; the fields go over the
// frames that were there, the others are kept.
TEST(CliTagsFromName, ReportsNamesThatDoNotMatchAndDryRunsWriteNothing)
{
    const TempDir dir;
    ID3v2Builder tag(3);
    tag.frame("TIT2", TextBody(kUtf8, "Old")).frame("TALB", TextBody(kUtf8, "Kept"));
    const std::string tagged = PutFile(
        dir, "03 - New.mp3", Concat({tag.padding(16).build(), TrailerBuilder().title("Old").appendTo(UntaggedMp3())}));
    const std::string odd = PutFile(dir, "no number.mp3", UntaggedMp3());
    const Bytes taggedBefore = ReadFile(tagged);
    const Bytes oddBefore = ReadFile(odd);

    const ToolResult dry = RunTool({"tags-from-name", "-n", "-p", "%track% - %title%", tagged, odd});
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out, tagged +
                           "\n  ID3v1 title: \"Old\" -> \"New\"\n  ID3v1 track: 0 -> 3\n  TIT2: \"Old\" -> \"New\"\n"
                           "  TRCK: (none) -> \"3\"\n");
    EXPECT_EQ(dry.err, "kestrel: " + odd +
                           ": not changed: the name does not match '%track% - %title%'\n"
                           "2 files: 1 read, 1 would change, 1 failed\n");
    EXPECT_TRUE(ReadFile(tagged) == taggedBefore);

    const ToolResult run = RunTool({"tags-from-name", "-p", "%track% - %title%", tagged, odd});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(ReadFile(odd) == oddBefore);
    const nlohmann::json tags = MutagenTags({tagged})[tagged];
    EXPECT_EQ(tags["v2"], (nlohmann::json{{"TIT2", "New"}, {"TALB", "Kept"}, {"TRCK", "3"}}));
    EXPECT_EQ(tags["v1"]["TIT2"], "New");
    EXPECT_EQ(tags["v1"]["TRCK"], "3");
}

// A pattern whose fields a name cannot tell apart, or that names no field
// of rename, is a usage error.
TEST(CliTagsFromName, RefusesPatternsThatCannotBeRead)
{
    const TempDir dir;
    const std::string song = PutFile(dir, "a - b.mp3", UntaggedMp3());
    for (const char* pattern : {"%albumartist|artist% - %title%", "%nothing%", "%title", ""}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(RunTool({"tags-from-name", "-p", pattern, song}).status, 2);
    }
    EXPECT_TRUE(ReadFile(song) == UntaggedMp3());
}

} // namespace
} // namespace kestrel::test
