// What the tool's dry runs tell: each comment by its description and
// language, only the changes that the run makes, and the refusals of the
// run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Comments without description in two languages, and two of one
// description and language (which taggers write though the format has one).
Bytes SongWithComments()
{
    ID3v2Builder tag(3);
    tag.frame("TIT2", TextBody(kLatin1, "Song"))
        .frame("COMM", CommentBody(kUtf16, "eng", "", "English comment"))
        .frame("COMM", CommentBody(kUtf16, "jpn", "", "日本語のコメント"))
        .frame("COMM", CommentBody(kLatin1, "deu", "x", "eins"))
        .frame("COMM", CommentBody(kLatin1, "deu", "x", "zwei"))
        .padding(64);
    return Concat({tag.build(), UntaggedMp3()});
}

// A dry run names each comment by description and language, tells no
// change that the run does not make, and the run makes what it told.
TEST(CliDryRun, NamesCommentsByDescriptionAndLanguageAndTellsOnlyRealChanges)
{
    struct Case {
        std::vector<std::string> args; // before the file
        std::string changes;           // the lines under the file's name
        std::string shownAfter;        // in `show` after the run
        std::string goneAfter;         // if not empty: no more in `show` after the run
    };
    const std::vector<Case> cases = {
        {{"set", "-a", "X"}, "  TPE1: (none) -> \"X\"\n", "[jpn] \"\": 日本語のコメント\n", ""},
        {{"set", "-c", "neu", "--lang", "jpn"},
         "  COMM \"\" jpn: \"日本語のコメント\" -> \"neu\"\n",
         "[jpn] \"\": neu\n",
         "日本語のコメント"},
        {{"comment", "remove"}, "  COMM \"x\" deu: \"zwei\" -> (none)\n", "[deu] \"x\": eins\n", "zwei"},
        {{"set", "-t", "Song"}, "", "[eng] \"\": English comment\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const TempDir dir;
        const std::string file = PutFile(dir, "song.mp3", SongWithComments());
        std::vector<std::string> args = c.args;
        args.push_back(file);
        if (c.args[0] == "comment")
            args.push_back("4");
        std::vector<std::string> dry = args;
        dry.insert(dry.begin() + static_cast<std::ptrdiff_t>(c.args[0] == "comment" ? 2 : 1), "-n");
        const ToolResult told = RunTool(dry);
        ASSERT_EQ(told.status, 0) << told.err;
        EXPECT_EQ(told.out, c.changes.empty() ? "" : file + "\n" + c.changes);
        EXPECT_TRUE(ReadFile(file) == SongWithComments());

        const ToolResult run = RunTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(file) == SongWithComments(), c.changes.empty());
        const std::string shown = RunTool({"show", file}).out;
        EXPECT_NE(shown.find(c.shownAfter), std::string::npos) << shown;
        if (!c.goneAfter.empty()) {
            EXPECT_EQ(shown.find(c.goneAfter), std::string::npos) << shown;
        }
    }
}

// A tag that runs past the end of the file: `show` says it is cut short,
// and every dry run refuses the write that the run refuses, with the same
// line and status, changing nothing.
TEST(CliDryRun, RefusesATagCutShortAsTheRunDoes)
{
    const TempDir dir;
    const Bytes cut = Concat({ID3v2Builder(3)
                                  .frame("TIT2", TextBody(kLatin1, "Cut"))
                                  .frame("COMM", CommentBody(kLatin1, "eng", "", "c"))
                                  .padding(32)
                                  .declaredSize(50000)
                                  .build(),
                              AudioFrames(8)});
    const std::string file = PutFile(dir, "cut.mp3", cut);

    const ToolResult shown = RunTool({"show", file});
    EXPECT_NE(shown.out.find("  ID3v2.3 (cut short: the ID3v2 tag runs past the end of the file)\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(RunTool({"show", "--json", file}).out.find("\"truncated\":true"), std::string::npos);
    const std::string whole = PutFile(dir, "whole.mp3", SongWithComments());
    EXPECT_NE(RunTool({"show", "--json", whole}).out.find("\"truncated\":false"), std::string::npos);

    const std::string line =
        "kestrel: " + file + ": not written (error 57): the ID3v2 tag runs past the end of the file\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"set", "-t", "New", file},
             {"set", "--frame", "TALB=X", file},
             {"comment", "add", file, "x"},
             {"convert", "--to", "2.4", file},
             {"remove", file},
             {"remove", "--v2", file},
         }) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        std::vector<std::string> dry = args;
        dry.insert(dry.begin() + (args[0] == "comment" ? 2 : 1), "-n");
        const ToolResult told = RunTool(dry);
        const ToolResult run = RunTool(args);
        EXPECT_EQ(told.status, 1);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(told.out, "");
        EXPECT_EQ(told.err, line + "1 file: 0 read, 0 would change, 1 failed\n");
        EXPECT_EQ(run.err, line + "1 file: 0 read, 0 changed, 1 failed\n");
        EXPECT_TRUE(ReadFile(file) == cut);
    }
}

// The trailer's fields as the trailer keeps them: ISO-8859-1 cut to the
// field's bytes, said so, and what the run then writes; a frame told apart
// by its owner is one line.
TEST(CliDryRun, TellsTheTrailerAsItKeepsTextsAndEachFrameOnce)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", TrailerBuilder().title("Old").appendTo(UntaggedMp3()));
    const std::string title = "日本語 and a title longer than thirty bytes";
    const ToolResult told = RunTool({"set", "-n", "--v1", "-t", title, "-a", "Ünïcode", file});
    EXPECT_EQ(told.out,
              file + "\n" +
                  "  ID3v1 title: \"Old\" -> \"??? and a title longer than th\" (cut to 30) (not Latin-1: ?)\n"
                  "  ID3v1 artist: \"\" -> \"Ünïcode\"\n");
    ASSERT_EQ(RunTool({"set", "-q", "--v1", "-t", title, "-a", "Ünïcode", file}).status, 0);
    EXPECT_NE(RunTool({"show", file}).out.find("    Title       ??? and a title longer than th\n"), std::string::npos);
    // What the trailer holds gives no change to tell.
    EXPECT_EQ(RunTool({"set", "-n", "--v1", "-t", title, file}).out, "");

    const std::string source =
        PutFile(dir, "source.mp3",
                Concat({ID3v2Builder(3)
                            .frame("UFID", UniqueFileIdentifierBody("http://musicbrainz.org", FromText("abc-123")))
                            .padding(16)
                            .build(),
                        UntaggedMp3()}));
    const std::string dest = PutFile(dir, "dest.mp3", UntaggedMp3());
    const ToolResult copied = RunTool({"copy", "-n", source, dest});
    EXPECT_EQ(copied.out.rfind(dest + "\n  UFID \"http://musicbrainz.org\": (none) -> <30 bytes (", 0), 0u)
        << copied.out;
    EXPECT_EQ(OutputLines(copied.out).size(), 2u) << copied.out;
}

} // namespace
} // namespace kestrel::test
