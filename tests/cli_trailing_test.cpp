// kestrel show, remove --ape / --lyrics3 and replaygain on files with APEv2
// tags and Lyrics3 blocks beside their ID3 tags.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/TrailingBuilders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// The sample MP3 (both ID3 tags) with an APEv2 tag and a Lyrics3v2 block
// before its ID3v1 trailer.
Bytes WithTrailingBlocks(const Bytes& ape, const Bytes& lyrics)
{
    const Bytes mp3 = SampleMp3();
    // The ID3v1 trailer is the last 128 bytes of the file, so the sample is cut there and the
    // blocks go in between, Lyrics3 first and APEv2 after it. An empty argument adds no bytes:
    // with both empty the result equals SampleMp3() exactly, which the removal test relies on.
    return Concat({Bytes(mp3.begin(), mp3.end() - 128), lyrics, ape, Bytes(mp3.end() - 128, mp3.end())});
}

// The length 10 is needed because the value holds a NUL: 4 bytes of Band, the separator and 5 of
// Guest. Without it the string would end at Band and the item would have one value. Tests index
// the items by position, so Artist must stay at 0, the cover at 2 and the link at 3.
const Bytes kAPE = APETagBuilder()
                       .item("Artist", std::string("Band\0Guest", 10))
                       .item("REPLAYGAIN_TRACK_GAIN", "-6.54 dB")
                       .item("Cover Art (Front)", Bytes{1, 2, 3}, APETagBuilder::kBinary)
                       .item("Lyrics", "http://example.com/l.txt", APETagBuilder::kLink)
                       .bytes();
// LYR has to stay the second field, since the JSON check reads fields[1]. Its line break lets the
// tests tell the shortened text form from the full JSON text.
const Bytes kLyrics = Lyrics3v2({{"IND", "00"}, {"LYR", "First line\r\nSecond"}, {"IMG", "cover.jpg||Front||"}});

// Matches a complete line, indentation and column padding included, wherever it stands in the
// output.
bool HasLine(const std::string& out, const std::string& line)
{
    const auto lines = OutputLines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CliTrailing, ShowListsTheItemsAndFields)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, WithTrailingBlocks(kAPE, kLyrics));
    const ToolResult r = RunTool({"show", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // Values start two columns after the longest key. REPLAYGAIN_TRACK_GAIN has 21 characters, so
    // Artist, with 6, is followed by 17 spaces.
    EXPECT_TRUE(HasLine(r.out, "    Artist                 Band / Guest")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "    REPLAYGAIN_TRACK_GAIN  -6.54 dB")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "    Cover Art (Front)      <3 bytes>")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "    Lyrics                 http://example.com/l.txt (external link, not opened)"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "    LYR  First line ...")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "    Image  cover.jpg, \"Front\" (not opened)")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "    Title       Sample Song")) << r.out; // the trailer is still read

    const ToolResult j = RunTool({"show", "--json", file});
    ASSERT_EQ(j.status, 0) << j.err;
    const json shown = json::parse(OutputLines(j.out).at(0));
    // Compares the entire object, so an extra or missing property in the item fails the test too.
    EXPECT_EQ(shown["apev2"]["items"][0],
              (json{{"key", "Artist"}, {"type", "text"}, {"read_only", false}, {"values", {"Band", "Guest"}}}));
    EXPECT_EQ(shown["apev2"]["items"][2]["size"], 3);
    EXPECT_EQ(shown["apev2"]["items"][3]["type"], "link");
    EXPECT_EQ(shown["lyrics3"]["fields"][1], (json{{"id", "LYR"}, {"text", "First line\r\nSecond"}}));
    EXPECT_EQ(shown["lyrics3"]["images"][0]["location"], "cover.jpg");
    EXPECT_EQ(shown["id3v1"]["title"], "Sample Song");

    // A file without them shows neither section.
    WriteFile(file, SampleMp3());
    const ToolResult plain = RunTool({"show", "--json", file});
    EXPECT_FALSE(json::parse(OutputLines(plain.out).at(0)).contains("apev2"));
}

// A tag whose own read-only flag is set says so in both forms of show.
TEST(CliTrailing, ShowSaysATagIsReadOnly)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, WithTrailingBlocks(APETagBuilder().item("Artist", "Band").readOnlyTag().bytes(), {}));
    const ToolResult r = RunTool({"show", file});
    EXPECT_NE(r.out.find(", read-only)\n"), std::string::npos) << r.out;
    const ToolResult j = RunTool({"show", "--json", file});
    EXPECT_EQ(json::parse(OutputLines(j.out).at(0))["apev2"]["read_only"], true);
    // The key must be present and false for an ordinary tag; if it were left out, the lookup would
    // give null, which does not equal false.
    WriteFile(file, WithTrailingBlocks(kAPE, {}));
    EXPECT_EQ(json::parse(OutputLines(RunTool({"show", "--json", file}).out).at(0))["apev2"]["read_only"], false);
}

TEST(CliTrailing, RemoveTakesOnlyWhatItIsAsked)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes mp3 = SampleMp3();
    const Bytes content = WithTrailingBlocks(kAPE, kLyrics);
    // Expected contents come from the same helper as the input, so a removal must leave precisely
    // the bytes of a file that never had the block.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Bytes expected;
    } cases[] = {
        {"--ape", {"--ape"}, WithTrailingBlocks({}, kLyrics)},
        {"--lyrics3", {"--lyrics3"}, WithTrailingBlocks(kAPE, {})},
        {"both", {"--ape", "--lyrics3"}, mp3},
        {"malformed APEv2", {"--ape"}, WithTrailingBlocks({}, kLyrics)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes start = content;
        // The tag declares 99 items but holds one; removal must still find its full extent and
        // leave the Lyrics3 block intact.
        if (std::string(c.name) == "malformed APEv2")
            start = WithTrailingBlocks(APETagBuilder().item("Artist", "A").declaredCount(99).bytes(), kLyrics);
        WriteFile(file, start);
        std::vector<std::string> args = {"remove", "-n"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        const ToolResult dry = RunTool(args);
        ASSERT_EQ(dry.status, 0) << dry.err;
        EXPECT_NE(dry.out.find("-> (none)"), std::string::npos) << dry.out;
        EXPECT_EQ(ReadFile(file), start);
        // Drops -n, which sits at index 1 right after the command, so the real run repeats the dry
        // run's arguments otherwise unchanged.
        args.erase(args.begin() + 1);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(file), c.expected);
    }
}

TEST(CliTrailing, ReplayGainShowsAndMovesTheValues)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, WithTrailingBlocks(kAPE, {}));
    const ToolResult view = RunTool({"replaygain", file});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_TRUE(HasLine(view.out, "  track gain  -6.54 dB  (APEv2:REPLAYGAIN_TRACK_GAIN)")) << view.out;
    EXPECT_TRUE(HasLine(view.out, "  album gain  (none)")) << view.out;

    const ToolResult dry = RunTool({"replaygain", "--to-id3", "--remove-ape", "-n", file});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(HasLine(dry.out, "  TXXX:REPLAYGAIN_TRACK_GAIN: (none) -> -6.54 dB")) << dry.out;
    EXPECT_TRUE(HasLine(dry.out, "  APEv2:REPLAYGAIN_TRACK_GAIN: -6.54 dB -> (none)")) << dry.out;
    // The dry run reports both halves of the move but must not write either.
    EXPECT_EQ(ReadFile(file), WithTrailingBlocks(kAPE, {}));

    ASSERT_EQ(RunTool({"replaygain", "--to-id3", "--remove-ape", file}).status, 0);
    const json tags = MutagenTags({file});
    EXPECT_NE(tags[file]["v2"]["TXXX"].dump().find("-6.54 dB"), std::string::npos) << tags.dump();
    const ToolResult after = RunTool({"replaygain", file});
    // The value is the same as before the move; only the source named in parentheses changes from
    // APEv2 to TXXX.
    EXPECT_TRUE(HasLine(after.out, "  track gain  -6.54 dB  (TXXX:REPLAYGAIN_TRACK_GAIN)")) << after.out;
    const ToolResult shown = RunTool({"show", file});
    EXPECT_EQ(shown.out.find("REPLAYGAIN_TRACK_GAIN  -6.54 dB"), std::string::npos) << shown.out;
    // The remaining items must survive the move. With the gain item gone the longest key is Cover
    // Art (Front), 17 characters, so the padding after Artist may shrink from 17 spaces to 13;
    // either width is accepted.
    EXPECT_TRUE(HasLine(shown.out, "    Artist                 Band / Guest") ||
                HasLine(shown.out, "    Artist             Band / Guest"))
        << shown.out;

    // Without --to-id3, --remove-ape is refused with status 2.
    EXPECT_EQ(RunTool({"replaygain", "--remove-ape", file}).status, 2);
}

} // namespace
} // namespace kestrel::test
