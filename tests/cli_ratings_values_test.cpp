// kestrel set with ratings (--rating, --rating-raw, --email, --popm) and
// text frames of several values (-a, -b, -g and --frame given again,
// --sep, --v23-sep), written into ID3v2.3 and 2.4 tags and read back by
// mutagen; what mutagen writes reads back apart in show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

constexpr const char* kWmp = "Windows Media Player 9 Series";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A song whose ID3v2 tag of that version holds a title, written by mutagen.
std::string TaggedSong(const TempDir& dir, const std::string& name, int version, const std::string& frames = "")
{
    const std::string file = PutFile(dir, name, UntaggedMp3());
    MutagenWriteTag(file, "TIT2(encoding=1, text=['Song'])" + (frames.empty() ? "" : ", " + frames), version);
    return file;
}

// What a Python expression over mutagen's tag `t` of the file gives, as JSON.
json MutagenJson(const std::string& expression, const std::string& file)
{
    return json::parse(
        RunPython("import sys, json\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1], translate=False)\n"
                  "print(json.dumps(" +
                      expression + "))",
                  {file})
            .output);
}

// The POPM frames by e-mail: [email, rating, count or -1].
json Ratings(const std::string& file)
{
    return MutagenJson(
        "[[p.email, p.rating, getattr(p, 'count', -1)] for p in sorted(t.getall('POPM'), key=lambda p: p.email)]",
        file);
}

// Each text frame's list of texts, a 2.3 tag read as it is.
json Texts(const std::string& file)
{
    return MutagenJson("{k: [str(x) for x in f.text] for k, f in t.items() if k[0] == 'T' and k != 'TXXX'}", file);
}

TEST(CliRatings, WrittenAsMutagenReadsThem)
{
    struct Case {
        std::vector<std::string> args;
        json ratings; // after the write, in tag order
    };
    const std::vector<Case> cases = {
        {{"--rating", "4"}, {{kWmp, 196, -1}}},
        {{"--rating", "1"}, {{kWmp, 1, -1}}},
        {{"--rating", "0"}, {{kWmp, 0, -1}}},
        {{"--rating", "200", "--rating-raw"}, {{kWmp, 200, -1}}},
        {{"--rating", "5", "--email", "MusicBee"}, {{"MusicBee", 255, -1}}},
        {{"--popm", "me@example.org:128"}, {{"me@example.org", 128, -1}}},
        {{"--popm", "me@example.org:128:42"}, {{"me@example.org", 128, 42}}},
        // An e-mail may hold ":"; the numbers are taken from the end.
        {{"--popm", "urn:x:7:3"}, {{"urn:x", 7, 3}}},
        {{"--rating", "3", "--popm", "a@b:9"}, {{kWmp, 128, -1}, {"a@b", 9, -1}}},
    };
    for (int version : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(version) + ": " + c.args[0] + " " + c.args[1]);
            const TempDir dir;
            const std::string file = TaggedSong(dir, "song.mp3", version);
            std::vector<std::string> args = {"set", "-q"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            args.push_back(file);
            const ToolResult r = RunTool(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(Ratings(file), c.ratings);
            EXPECT_EQ(MutagenFrames(file)["version"][1], version);
        }
    }
}

// A new rating replaces the POPM of its e-mail, keeping the play count it
// holds unless one is given; those of other e-mails stay as they are. The
// dry run shows the pending rating as the run writes it.
TEST(CliRatings, ReplacesItsOwnPopmAndKeepsTheCount)
{
    const TempDir dir;
    const std::string file = TaggedSong(dir, "song.mp3", 3,
                                        "POPM(email='" + std::string(kWmp) +
                                            "', rating=64, count=9), POPM(email='fan@example.org', rating=255)");
    const Bytes before = ReadFile(file);
    const ToolResult dry = RunTool({"set", "-n", "--rating", "5", file});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, file + "\n  POPM \"" + kWmp +
                           "\": <35 bytes (rating 64, 2 stars, count 9)> -> <35 bytes (rating " +
                           "255, 5 stars, count 9)>\n");
    EXPECT_TRUE(ReadFile(file) == before);
    ASSERT_EQ(RunTool({"set", "-q", "--rating", "5", file}).status, 0);
    EXPECT_EQ(Ratings(file), json({{kWmp, 255, 9}, {"fan@example.org", 255, -1}}));

    const ToolResult counted = RunTool({"set", "-n", "--popm", "fan@example.org:10:1000", file});
    EXPECT_EQ(counted.out, file + "\n  POPM \"fan@example.org\": <17 bytes (rating 255, 5 stars)> -> <21 bytes " +
                               "(rating 10, 1 star, count 1000)>\n");
    ASSERT_EQ(RunTool({"set", "-q", "--popm", "fan@example.org:10:1000", file}).status, 0);
    EXPECT_EQ(Ratings(file), json({{kWmp, 255, 9}, {"fan@example.org", 10, 1000}}));
    // One removed first keeps no count.
    const ToolResult fresh = RunTool({"set", "-n", "--delete-frame", "POPM", "--rating", "5", file});
    EXPECT_TRUE(Contains(fresh.out, "<35 bytes (rating 255, 5 stars, count 9)> -> <31 bytes (rating 255, 5 stars)>"))
        << fresh.out;
    // The same rating again changes nothing.
    EXPECT_EQ(RunTool({"set", "-n", "--rating", "5", file}).out, "");
    const ToolResult shown = RunTool({"show", file});
    EXPECT_TRUE(Contains(shown.out, "fan@example.org, rating 10 (1 star)")) << shown.out;
}

TEST(CliRatings, BadArgumentsAreUsageErrors)
{
    const TempDir dir;
    const std::string file = TaggedSong(dir, "song.mp3", 4);
    const Bytes before = ReadFile(file);
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"set", "--rating", "6", file},
             {"set", "--rating", "-1", file},
             {"set", "--rating", "four", file},
             {"set", "--rating", "256", "--rating-raw", file},
             {"set", "--rating-raw", file},
             {"set", "--email", "x@y", "-t", "T", file},
             {"set", "--popm", "nobody", file},
             {"set", "--popm", ":5", file},
             {"set", "--popm", "a@b:300", file},
             {"set", "--popm", "a@b:5", "--popm", "a@b:6", file},
             {"set", "--rating", "3", "--popm", std::string(kWmp) + ":5", file},
             {"set", "--v1", "--rating", "3", file},
         }) {
        const ToolResult r = RunTool(bad);
        EXPECT_EQ(r.status, 2) << bad[1] << " " << bad[2];
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_TRUE(ReadFile(file) == before);
}

TEST(CliValues, SeveralValuesWrittenAsMutagenReadsThem)
{
    struct Case {
        int version;
        std::vector<std::string> args;
        json texts; // frame -> mutagen's text list, for the frames named
    };
    const std::vector<Case> cases = {
        {4, {"-a", "A", "-a", "B"}, {{"TPE1", {"A", "B"}}}},
        {3, {"-a", "A", "-a", "B"}, {{"TPE1", {"A/B"}}}},
        // AC/DC stays one value in 2.4; in 2.3 "/" joins the artists anyway.
        {4, {"-a", "AC/DC", "-a", "B"}, {{"TPE1", {"AC/DC", "B"}}}},
        {4, {"--sep", ";", "-a", "A;B;;C"}, {{"TPE1", {"A", "B", "C"}}}},
        {4, {"--sep", " + ", "-b", "X + Y"}, {{"TPE2", {"X", "Y"}}}},
        {4, {"-g", "Rock", "-g", "17", "-g", "Chiptune"}, {{"TCON", {"Rock", "Rock", "Chiptune"}}}},
        {3, {"-g", "Rock", "-g", "Pop"}, {{"TCON", {"Rock/Pop"}}}},
        {3, {"-g", "Rock", "-g", "Pop", "--v23-sep", "; "}, {{"TCON", {"Rock; Pop"}}}},
        // The format's own "/" for composers, --v23-sep for the others.
        {3,
         {"--frame", "TCOM=X", "--frame", "TCOM=Y", "--frame", "TIT3=p", "--frame", "TIT3=q", "--v23-sep", "|"},
         {{"TCOM", {"X/Y"}}, {"TIT3", {"p|q"}}}},
        {4, {"--frame", "TCOM=X", "--frame", "tcom=Y"}, {{"TCOM", {"X", "Y"}}}},
        {4, {"--sep", ";", "--frame", "TMOO=calm;dark"}, {{"TMOO", {"calm", "dark"}}}},
        // One value is one value, separator or not.
        {4, {"--sep", ";", "-a", "Solo"}, {{"TPE1", {"Solo"}}}},
        {4, {"-a", "One / Two"}, {{"TPE1", {"One / Two"}}}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(std::to_string(c.version) + ": " + shown);
        const TempDir dir;
        const std::string file = TaggedSong(dir, "song.mp3", c.version);
        std::vector<std::string> args = {"set", "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json texts = Texts(file);
        for (const auto& [frame, wanted] : c.texts.items())
            EXPECT_EQ(texts.value(frame, json()), wanted) << frame;
        EXPECT_EQ(texts["TIT2"], json({"Song"}));
    }
}

// The trailer keeps one artist text: the values as show joins them; the
// dry run shows what the run writes (lame's tag is ID3v2.3: "A/B").
TEST(CliValues, TrailerAndDryRun)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", SampleMp3());
    const Bytes before = ReadFile(file);
    const ToolResult dry = RunTool({"set", "-n", "--v2", "--v1", "-a", "A", "-a", "B", file});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "  ID3v1 artist: \"Kestrel\" -> \"A / B\"\n")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "  TPE1: \"Kestrel\" -> \"A/B\"\n")) << dry.out;
    EXPECT_TRUE(ReadFile(file) == before);
    ASSERT_EQ(RunTool({"set", "-q", "--v2", "--v1", "-a", "A", "-a", "B", file}).status, 0);
    const json tags = MutagenTags({file})[file];
    EXPECT_EQ(tags["v1"]["TPE1"], "A / B");
    EXPECT_EQ(RunTool({"set", "-n", "--v2", "--v1", "-a", "A", "-a", "B", file}).out, "");
}

// What mutagen writes as a list shows apart in show and as arrays in
// show --json, and a list set again over it changes only what differs.
TEST(CliValues, MutagenListsReadApart)
{
    const TempDir dir;
    const std::string file =
        TaggedSong(dir, "song.mp3", 4, "TPE1(encoding=3, text=['Ann', 'Bo']), TCON(encoding=3, text=['Rock', 'Jazz'])");
    const ToolResult shown = RunTool({"show", file});
    EXPECT_TRUE(Contains(shown.out, "Ann / Bo")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "Rock / Jazz")) << shown.out;
    const json line = json::parse(RunTool({"show", "--json", file}).out);
    bool found = false;
    for (const json& frame : line["id3v2"]["frames"])
        if (frame["id"] == "TPE1") {
            found = true;
            EXPECT_EQ(frame["text"], json({"Ann", "Bo"})) << frame;
        }
    EXPECT_TRUE(found) << line;
    EXPECT_EQ(RunTool({"set", "-n", "-a", "Ann", "-a", "Bo", file}).out, "");
    const ToolResult dry = RunTool({"set", "-n", "-g", "Rock", "-g", "Pop", file});
    EXPECT_EQ(dry.out, file + "\n  TCON: \"Rock\" / \"Jazz\" -> \"Rock\" / \"Pop\"\n");
}

} // namespace
} // namespace kestrel::test
