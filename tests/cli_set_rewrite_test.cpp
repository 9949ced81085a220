// set --replace and --case: the text a file holds rewritten by a regular
// expression or in another letter case, read back by mutagen, in dry runs
// and under the matcher's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

using Frames = std::vector<std::pair<std::string, std::string>>;

// A song with an ID3v2 tag of these frames (TPE1 "a\0b" a list in 2.4).
std::string Song(const TempDir& dir, const std::string& name, int version, const Frames& frames)
{
    ID3v2Builder tag(version);
    for (const auto& [id, text] : frames) {
        std::vector<std::string> values;
        for (std::size_t start = 0;;) {
            const std::size_t nul = text.find('\0', start);
            values.push_back(text.substr(start, nul - start));
            if (nul == std::string::npos)
                break;
            start = nul + 1;
        }
        tag.frame(id, values.size() > 1 ? TextListBody(kUtf8, values) : TextBody(kUtf8, text));
    }
    return PutFile(dir, name, Concat({tag.padding(16).build(), UntaggedMp3()}));
}

// Each rewrite as mutagen reads the file back: captures, a slash written
// \/, a match without regard to case, every match of a value, each value
// of a list apart, a value that becomes empty removed (its frame with its
// last value), a frame id, the letter cases of Latin, Greek and Cyrillic
// text, a frame the tag lacks left absent.
TEST(CliSetRewrite, RewritesTheTextOfEachValueAsMutagenReadsIt)
{
    struct Case {
        const char* name;
        int version;
        Frames frames;
        std::vector<std::string> args;
        std::string frame;
        nlohmann::json expected; // mutagen's text, null for no frame
    };
    const std::vector<Case> cases = {
        {"captures", 3, {{"TPE1", "Beatles, The"}}, {"--replace", "artist/^(.*), The$/The $1/"}, "TPE1", "The Beatles"},
        {"named capture", 3, {{"TIT2", "b a"}}, {"--replace", "title/(?<x>\\w) (?<y>\\w)/${y}-${x}/"}, "TIT2", "a-b"},
        {"slash",
         3,
         {{"TIT2", "AC/DC live"}},
         {"--replace", "title/AC\\/DC/AC\\/DC (band)/"},
         "TIT2",
         "AC/DC (band) live"},
        {"every match", 3, {{"TALB", "a_b_c"}}, {"--replace", "album/_/ /"}, "TALB", "a b c"},
        {"caseless", 3, {{"TIT2", "Song (REMASTERED)"}}, {"--replace", "title/ *\\(remastered\\)//i"}, "TIT2", "Song"},
        {"case matters",
         3,
         {{"TIT2", "Song (REMASTERED)"}},
         {"--replace", "title/ *\\(remastered\\)//"},
         "TIT2",
         "Song (REMASTERED)"},
        {"values apart",
         4,
         {{"TPE1", std::string("x One\0x Two", 11)}},
         {"--replace", "artist/^x //"},
         "TPE1",
         "One/Two"},
        {"a value goes", 4, {{"TPE1", std::string("One\0drop", 8)}}, {"--replace", "artist/^drop$//"}, "TPE1", "One"},
        {"emptied", 3, {{"TIT2", "gone"}, {"TALB", "kept"}}, {"--replace", "title/.*//"}, "TIT2", nullptr},
        {"frame id", 3, {{"TIT3", "sub"}}, {"--replace", "tit3/sub/Subtitle/"}, "TIT3", "Subtitle"},
        {"absent stays", 3, {{"TALB", "x"}}, {"--replace", "title/^$/new/"}, "TIT2", nullptr},
        {"dollar", 3, {{"TIT2", "5"}}, {"--replace", "title/^/$$/"}, "TIT2", "$5"},
        {"upper", 3, {{"TIT2", "straße ödön οδός ёлка"}}, {"--case", "title:upper"}, "TIT2", "STRASSE ÖDÖN ΟΔΌΣ ЁЛКА"},
        {"lower", 3, {{"TIT2", "ÀÉÎ ΟΔΟΣ ПРИВЕТ İ"}}, {"--case", "title:lower"}, "TIT2", "àéî οδος привет i"},
        {"title",
         3,
         {{"TIT2", "don't STOP me-now 4th «élan» ΚΑΛΗ ΝΥΧΤΑ"}},
         {"--case", "title:title"},
         "TIT2",
         "Don't Stop Me-Now 4th «Élan» Καλη Νυχτα"},
        {"sentence", 3, {{"TIT2", "  the END. OF it"}}, {"--case", "title:sentence"}, "TIT2", "  The end. of it"},
        {"replace then case",
         3,
         {{"TPE1", "the band, the"}},
         {"--case", "artist:upper", "--replace", "artist/, the$//"},
         "TPE1",
         "THE BAND"},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = Song(dir, std::string(c.name) + ".mp3", c.version, c.frames);
        std::vector<std::string> args = {"set", "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(song);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json v2 = MutagenTags({song})[song]["v2"];
        EXPECT_EQ(v2.contains(c.frame) ? v2[c.frame] : nlohmann::json(), c.expected) << v2.dump();
    }
}

// A dry run names the changes, a removal as (none), and writes nothing;
// the trailer's title, artist and album change with the frames where
// the file has one, and none is added.
TEST(CliSetRewrite, DryRunTellsTheChangesAndTheTrailerFollows)
{
    const TempDir dir;
    ID3v2Builder tag(3);
    tag.frame("TIT2", TextBody(kUtf8, "Live Song")).frame("TPE1", TextBody(kUtf8, "band"));
    const std::string both = PutFile(
        dir, "both.mp3",
        Concat({tag.padding(16).build(), TrailerBuilder().title("Live Song").artist("band").appendTo(UntaggedMp3())}));
    const std::string bare = Song(dir, "bare.mp3", 3, {{"TIT2", "Live Song"}});
    const Bytes bothBefore = ReadFile(both);
    const Bytes bareBefore = ReadFile(bare);
    const std::vector<std::string> rewrite = {"--replace", "title/^Live Song$//", "--case", "artist:title"};

    std::vector<std::string> dry = {"set", "-n"};
    dry.insert(dry.end(), rewrite.begin(), rewrite.end());
    dry.insert(dry.end(), {both, bare});
    const ToolResult r = RunTool(dry);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, both +
                         "\n  ID3v1 title: \"Live Song\" -> \"\"\n  ID3v1 artist: \"band\" -> \"Band\"\n"
                         "  TIT2: \"Live Song\" -> (none)\n  TPE1: \"band\" -> \"Band\"\n" +
                         bare + "\n  TIT2: \"Live Song\" -> (none)\n");
    EXPECT_TRUE(ReadFile(both) == bothBefore);
    EXPECT_TRUE(ReadFile(bare) == bareBefore);

    std::vector<std::string> run = {"set", "-q"};
    run.insert(run.end(), rewrite.begin(), rewrite.end());
    run.insert(run.end(), {both, bare});
    ASSERT_EQ(RunTool(run).status, 0);
    const nlohmann::json tags = MutagenTags({both, bare});
    EXPECT_EQ(tags[both]["v2"], (nlohmann::json{{"TPE1", "Band"}}));
    EXPECT_EQ(tags[both]["v1"]["TPE1"], "Band");
    EXPECT_FALSE(tags[both]["v1"].contains("TIT2"));
    EXPECT_TRUE(tags[bare]["v1"].is_null());
    EXPECT_FALSE(tags[bare]["v2"].contains("TIT2"));
    // Nothing left to rewrite: nothing changes.
    run.erase(run.begin() + 1);
    EXPECT_EQ(RunTool(run).err, "2 files: 2 read, 0 changed, 0 failed\n");
}

// What mutagen writes (an ID3v2.4 list, UTF-16 text) is rewritten value by
// value and keeps its other frames.
TEST(CliSetRewrite, RewritesWhatMutagenWrote)
{
    const TempDir dir;
    const std::string song = PutFile(dir, "m.mp3", UntaggedMp3());
    const CommandResult made = RunPython(R"PY(
import sys
from mutagen.id3 import ID3, TPE1, TIT2, TCOM
t = ID3()
t.add(TPE1(encoding=1, text=["ĐORĐE", "Ärzte"]))
t.add(TIT2(encoding=3, text=["x"]))
t.add(TCOM(encoding=0, text=["Ümlaut"]))
t.save(sys.argv[1], v2_version=4)
)PY",
                                         {song});
    ASSERT_EQ(made.status, 0);
    const ToolResult r = RunTool({"set", "-q", "--case", "artist:lower", "--replace", "composer/Ü/U/", song});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json v2 = MutagenTags({song})[song]["v2"];
    EXPECT_EQ(v2["TPE1"], "đorđe/ärzte");
    EXPECT_EQ(v2["TCOM"], "Umlaut");
    EXPECT_EQ(v2["TIT2"], "x");
}

// A field of a megabyte: a plain expression rewrites it; one that would
// backtrack without end stops at the matcher's limits, fails the file with
// a word about the limit and leaves it as it was, the other files of the
// batch written.
TEST(CliSetRewrite, ALongFieldStopsAtTheMatchersLimitsAndIsLeftWhole)
{
    const TempDir dir;
    const std::string megabyte(1 << 20, 'a');
    const std::string big = Song(dir, "big.mp3", 3, {{"TIT2", megabyte}});
    const std::string small = Song(dir, "small.mp3", 3, {{"TIT2", "aa1"}});
    const Bytes before = ReadFile(big);
    for (const char* expression : {"title/(a+)+\\d/x/", "title/(?:a|b)*\\d/x/", "title/^(\\w+\\s?)*\\d/x/"}) {
        SCOPED_TRACE(expression);
        const ToolResult r = RunTool({"set", "--replace", expression, big});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(big + ": not written (error 6): title: the expression stopped at a limit"),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(ReadFile(big) == before);
    }
    const ToolResult batch = RunTool({"set", "-q", "-j", "2", "--replace", "title/(a+)+\\d/x/", big, small});
    EXPECT_EQ(batch.status, 1);
    EXPECT_TRUE(ReadFile(big) == before);
    EXPECT_EQ(MutagenTags({small})[small]["v2"]["TIT2"], "x");

    const ToolResult plain = RunTool({"set", "-q", "--replace", "title/a/b/", big});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(MutagenTags({big})[big]["v2"]["TIT2"], std::string(1 << 20, 'b'));
}

// Arguments that cannot work are usage errors before any file is touched.
TEST(CliSetRewrite, RefusesArgumentsThatCannotWork)
{
    const TempDir dir;
    const std::string song = Song(dir, "s.mp3", 3, {{"TIT2", "t"}});
    const Bytes before = ReadFile(song);
    const struct {
        std::vector<std::string> args;
        const char* told;
    } cases[] = {
        {{"--replace", "title/a/b"}, "expected FIELD/REGEX/REPLACEMENT/"},
        {{"--replace", "title/a/b/c/"}, "expected FIELD/REGEX/REPLACEMENT/"},
        {{"--replace", "title//b/"}, "expected FIELD/REGEX/REPLACEMENT/"},
        {{"--replace", "title/a/b/g"}, "only i"},
        {{"--replace", "title/(a/b/"}, "does not compile"},
        {{"--replace", "title/(a)/$2/"}, "names capture 2"},
        {{"--replace", "nothing/a/b/"}, "no field 'nothing'"},
        {{"--replace", "TXXX/a/b/"}, "no field 'TXXX'"},
        {{"--replace", "COMM/a/b/"}, "no field 'COMM'"},
        {{"--case", "title:shout"}, "expected FIELD:title"},
        {{"--case", "title"}, "expected FIELD:title"},
        {{"--case", "WOAR:upper"}, "no field 'WOAR'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(song);
        SCOPED_TRACE(c.args.back());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    EXPECT_TRUE(ReadFile(song) == before);
}

} // namespace
} // namespace kestrel::test
