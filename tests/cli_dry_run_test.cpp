// What the tool's dry runs tell: each comment by its description and
// language, only the changes that the run makes, and the refusals of the
// run.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// Songs whose tags `set` changes in every way it can: fields by name and
// by description, dates of both versions, frames that a conversion drops,
// a trailer beside the tag.
std::vector<std::pair<std::string, Bytes>> SetSongs()
{
    const Bytes rva2 = Concat({FromText("track"), Bytes{0, 1, 0xFB, 0x00, 0}});
    return {
        {"2.3", Concat({ID3v2Builder(3)
                            .frame("TIT2", TextBody(kLatin1, "Song"))
                            .frame("TPE1", TextBody(kUtf16, "Ärtist"))
                            .frame("TYER", TextBody(kLatin1, "1999"))
                            .frame("TDAT", TextBody(kLatin1, "0501"))
                            .frame("TXXX", UserTextBody(kLatin1, "mood", "calm"))
                            .frame("TXXX", UserTextBody(kLatin1, "other", "x"))
                            .frame("COMM", CommentBody(kLatin1, "eng", "", "Note"))
                            .frame("USLT", CommentBody(kLatin1, "eng", "", "Words"))
                            .padding(64)
                            .build(),
                        UntaggedMp3()})},
        {"2.4", Concat({ID3v2Builder(4)
                            .frame("TIT2", TextBody(kUtf8, "Lied Ж"))
                            .frame("TDRC", TextBody(kLatin1, "2001-02-03"))
                            .frame("TDOR", TextBody(kLatin1, "1970"))
                            .frame("RVA2", rva2)
                            .frame("TXXX", UserTextBody(kUtf8, "mood", "wild"))
                            .padding(64)
                            .build(),
                        UntaggedMp3()})},
        {"2.3 with trailer",
         TrailerBuilder().title("Old").appendTo(
             Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Song")).padding(16).build(), UntaggedMp3()}))},
    };
}

// The file's line of a report in JSON.
nlohmann::json ReportOf(const ToolResult& result)
{
    const std::size_t end = result.out.find('\n');
    return nlohmann::json::parse(result.out.substr(0, end), nullptr, false);
}

// The ids of the ID3v2 frames whose fields differ between two files, read
// by the library: each frame as its id and fields, whatever their
// encoding (a conversion's TDOR and TORY are two ids).
std::set<std::string> DifferingFrameIDs(const std::string& before, const std::string& after)
{
    const auto frames = [](const std::string& file) {
        std::multiset<std::pair<std::string, std::string>> listed;
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        for (const auto& f : *tag.FramesV2()) {
            const std::string id = f->ID();
            std::string fields = f->Description() + "|" + f->Language() + "|" + f->URL() + "|" + f->Owner() + "|";
            for (const std::string& text : f->Texts())
                fields += text + "|";
            const ByteString data = f->Data();
            listed.insert({id, fields + std::string(data.begin(), data.end())});
        }
        return listed;
    };
    const auto was = frames(before);
    const auto now = frames(after);
    std::set<std::string> ids;
    for (const auto& frame : was)
        if (was.count(frame) != now.count(frame))
            ids.insert(frame.first);
    for (const auto& frame : now)
        if (was.count(frame) != now.count(frame))
            ids.insert(frame.first);
    return ids;
}

// The frame ids that a report's changes name ("TXXX \"mood\"" names TXXX);
// the trailer's fields and the version's line name none.
std::set<std::string> ChangedFrameIDs(const nlohmann::json& changes)
{
    std::set<std::string> ids;
    for (const auto& change : changes) {
        const std::string field = change["field"];
        const std::string id = field.substr(0, field.find(' '));
        if (id.size() == 4 &&
            std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); }))
            ids.insert(id);
    }
    return ids;
}

// The changes that `set -n` tells are those that the run then makes, and
// after the run the same dry run finds nothing left to change.
TEST(CliDryRun, SetTellsTheChangesTheRunMakes)
{
    const std::vector<std::vector<std::string>> invocations = {
        {"-t", "New"},
        {"-t", "Song"},
        {"-y", "2026-05-01"},
        {"-y", ""},
        {"-y", "2026"},
        {"--to-v2.3"},
        {"--to-v2.4", "-a", "X"},
        {"--txxx", "mood="},
        {"--txxx", "mood=new", "--txxx", "extra=1"},
        {"--delete-frame", "TXXX"},
        {"--frame", "TCOM=Composer", "--frame", "TDOR=1968"},
        {"--frame", "TIT2="},
        {"-c", "Other", "--lang", "eng"},
        {"--v1", "-t", "Trailer title"},
        {"-a", "Both", "--to-v2.3", "--play-count", "7"},
    };
    for (const auto& [name, song] : SetSongs()) {
        for (const std::vector<std::string>& invocation : invocations) {
            std::string shown;
            for (const std::string& arg : invocation)
                shown += arg + " ";
            SCOPED_TRACE(name + ": set " + shown);
            const TempDir dir;
            const std::string file = PutFile(dir, "song.mp3", song);
            std::vector<std::string> args = {"set", "--json"};
            args.insert(args.end(), invocation.begin(), invocation.end());
            args.push_back(file);
            std::vector<std::string> dry = args;
            dry.insert(dry.begin() + 1, "-n");

            const ToolResult told = RunTool(dry);
            EXPECT_TRUE(ReadFile(file) == song) << "a dry run writes nothing";
            const ToolResult run = RunTool(args);
            ASSERT_EQ(told.status, run.status) << told.out << run.out;
            const nlohmann::json toldReport = ReportOf(told);
            const nlohmann::json runReport = ReportOf(run);
            ASSERT_FALSE(toldReport.is_discarded()) << told.out;
            ASSERT_FALSE(runReport.is_discarded()) << run.out;
            EXPECT_EQ(toldReport["changes"], runReport["changes"]);
            EXPECT_EQ(toldReport["status"] == "would change", runReport["status"] == "changed");
            EXPECT_EQ(ReadFile(file) == song, runReport["status"] != "changed");
            const std::string before = PutFile(dir, "before.mp3", song);
            EXPECT_EQ(ChangedFrameIDs(toldReport["changes"]), DifferingFrameIDs(before, file));

            if (run.status == 0) {
                const nlohmann::json again = ReportOf(RunTool(dry));
                EXPECT_EQ(again["changes"], nlohmann::json::array()) << again.dump();
            }
        }
    }
}

} // namespace
} // namespace kestrel::test
