// The report of every writing command's --json (one line a file: the
// changes with old and new values, or the error; the run's changes those
// of its -n) and the exit statuses of every command, as their help gives
// them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// The files a case names by placeholder, made fresh in its own folder:
// @song (lame's tags, ID3v2.3 and a trailer), @other (the same), @untagged,
// @missing (no such file), @image (a PNG), @notimage (text named .jpg),
// @jsonl (a patch of the album of a @song it makes), @dir (the folder).
struct Files {
    TempDir dir;
    // Returns a list as long as args: a placeholder becomes the path of what it stands for, other
    // words pass through, so positions still match. It writes into dir as it goes, and a second
    // call would write song.mp3 anew, so a case calls it once and reuses the result.
    std::vector<std::string> Expand(const std::vector<std::string>& args)
    {
        std::vector<std::string> out;
        for (const std::string& a : args) {
            if (a == "@song" || a == "@other")
                out.push_back(PutFile(dir, a.substr(1) + ".mp3", SampleMp3()));
            else if (a == "@untagged")
                out.push_back(PutFile(dir, "untagged.mp3", UntaggedMp3()));
            else if (a == "@missing")
                out.push_back(dir.file("missing.mp3"));
            else if (a == "@image") {
                out.push_back(dir.file("cover.png"));
                MakeImage(out.back(), 4, 2);
            } else if (a == "@notimage")
                out.push_back(PutFile(dir, "cover.jpg", FromText("not an image")));
            else if (a == "@jsonl") {
                // @song uses this file name too, so a list that held both would have them share
                // one file.
                const std::string song = PutFile(dir, "song.mp3", SampleMp3());
                // nlohmann reads a brace list as an object only if each element is a pair that
                // starts with a string. The extra braces therefore keep frames_set an array of one
                // object, whose id is TALB and whose text is an array holding X.
                const json patch = {{"file", song}, {"id3v2", {{"frames_set", {{{"id", "TALB"}, {"text", {"X"}}}}}}}};
                out.push_back(PutFile(dir, "edits.jsonl", FromText(patch.dump() + "\n")));
            } else if (a == "@dir")
                out.push_back(dir.path());
            else
                out.push_back(a);
        }
        return out;
    }
};

// A line that is not JSON makes json::parse throw, which fails the test, so reading the output
// this way also checks that no plain text is mixed into it.
std::vector<json> JsonLines(const std::string& out)
{
    std::vector<json> lines;
    for (const std::string& line : OutputLines(out))
        lines.push_back(json::parse(line));
    return lines;
}

struct JsonCase {
    std::vector<std::string> command; // the command's words, then -n and --json go
    std::vector<std::string> args;    // options and files
    std::string field;                // a change that the line holds
    // Null means that the field was absent before (old) or is gone afterwards (now). The rows for
    // "APIC 1" and "name" leave both null because the test checks those two fields in branches of
    // their own.
    json old, now;
};

TEST(CliJson, EveryWritingCommandReportsItsChanges)
{
    // The old values are those that SampleMp3 carries. The rating row's 31 bytes are the 29
    // characters of the e-mail field, its closing zero byte and one rating byte. With --to-v2.4
    // two artists are reported as an array, while a single value is a plain string. In the copy
    // row the untagged file is the source, so the song loses its title. The rename row must keep
    // @song last, since its check reads args.back().
    const std::vector<JsonCase> cases = {
        {{"set"}, {"-t", "New", "@song"}, "TIT2", "Sample Song", "New"},
        {{"set"}, {"-t", "Neu", "@song"}, "ID3v1 title", "Sample Song", "Neu"},
        {{"set"}, {"-a", "A", "-a", "B", "--to-v2.4", "@song"}, "TPE1", "Kestrel", json({"A", "B"})},
        {{"set"},
         {"--rating", "4", "@untagged"},
         "POPM \"Windows Media Player 9 Series\"",
         nullptr,
         "<31 bytes (rating 196, 4 stars)>"},
        {{"set"}, {"--delete-frame", "TALB", "@song"}, "TALB", "Demo Album", nullptr},
        {{"convert"}, {"--to", "2.4", "@song"}, "ID3v2 version", "ID3v2.3", "ID3v2.4"},
        {{"comment", "add"}, {"--lang", "eng", "@song", "Hello"}, "COMM \"\" eng", "lame comment", "Hello"},
        {{"comment", "remove"}, {"--all", "@song"}, "COMM \"\" eng", "lame comment", nullptr},
        {{"picture", "add"}, {"@song", "@image"}, "APIC 1", nullptr, nullptr},
        {{"remove"}, {"--v1", "@song"}, "ID3v1 trailer", "128 bytes", nullptr},
        {{"copy"}, {"@untagged", "@song"}, "TIT2", "Sample Song", nullptr},
        {{"apply"}, {"@jsonl"}, "TALB", "Demo Album", "X"},
        {{"rename"}, {"-p", "%artist% - %title%", "@song"}, "name", nullptr, nullptr},
    };
    for (const JsonCase& c : cases) {
        SCOPED_TRACE(c.command[0] + " " + c.args[0]);
        Files files;
        const std::vector<std::string> args = files.Expand(c.args);
        // Puts the flags after all the command's words, as in "comment add -n --json --lang eng",
        // so that a two-word command is not split. Each call uses the same expanded paths, so the
        // runs of a case act on the same files one after another.
        const auto run = [&](bool dry) {
            std::vector<std::string> line = c.command;
            if (dry)
                line.push_back("-n");
            line.push_back("--json");
            line.insert(line.end(), args.begin(), args.end());
            return RunTool(line);
        };
        // Options and other words that name no file give empty Bytes, which keeps one entry per
        // argument. A file that was moved away would read as empty as well, so the comparison also
        // notices a rename.
        const auto contents = [&] {
            std::vector<Bytes> bytes;
            for (const std::string& arg : args)
                bytes.push_back(std::filesystem::is_regular_file(arg) ? ReadFile(arg) : Bytes());
            return bytes;
        };
        const std::vector<Bytes> before = contents();
        // The dry run has to come first: after the real run there would be no change left to
        // announce.
        const ToolResult dry = run(true);
        ASSERT_EQ(dry.status, 0) << dry.err;
        // Comparing inside EXPECT_TRUE keeps gtest from printing file bytes when the contents
        // differ.
        EXPECT_TRUE(contents() == before);
        const ToolResult wet = run(false);
        ASSERT_EQ(wet.status, 0) << wet.err;
        const std::vector<json> dryLines = JsonLines(dry.out), lines = JsonLines(wet.out);
        // Both counts are asserted before element 0 is used, as indexing an empty vector is
        // undefined. A failed ASSERT leaves the whole test, so the rows after it do not run.
        ASSERT_EQ(lines.size(), 1u) << wet.out;
        ASSERT_EQ(dryLines.size(), 1u) << dry.out;
        const json& line = lines[0];
        EXPECT_EQ(dryLines[0]["status"], "would change");
        EXPECT_EQ(line["status"], "changed");
        EXPECT_TRUE(line["file"].is_string() && line["notes"].is_array() && !line.contains("error")) << line;
        // The run reports what its dry run announced.
        EXPECT_EQ(line["changes"], dryLines[0]["changes"]);
        // Points into lines, which outlives it. A command may report several changes, so the row's
        // field is searched for rather than expected at a fixed place.
        const json* found = nullptr;
        for (const json& change : line["changes"])
            if (change["field"] == c.field)
                found = &change;
        ASSERT_NE(found, nullptr) << line;
        if (c.field == "name") {
            // These paths are known only once the case has its folder. The artist Kestrel and the
            // title Sample Song fill the pattern, and the file keeps its folder and its .mp3
            // ending.
            EXPECT_EQ((*found)["old"], args.back());
            EXPECT_EQ((*found)["new"], files.dir.file("Kestrel - Sample Song.mp3"));
        } else if (c.field == "APIC 1") {
            // An added picture has no old value; the new one only has to be some text, whatever
            // its wording.
            EXPECT_TRUE((*found)["old"].is_null());
            EXPECT_TRUE((*found)["new"].is_string());
        } else {
            EXPECT_EQ((*found)["old"], c.old);
            EXPECT_EQ((*found)["new"], c.now);
        }
        // Again: nothing to do, one line that says so.
        if (c.field != "name") {
            // Rename is left out because its run moved the file and args still holds the old path.
            // For the others a repeat must find its work done: picture add, for one, does not add
            // the same image twice.
            const std::vector<json> again = JsonLines(run(false).out);
            ASSERT_EQ(again.size(), 1u);
            EXPECT_EQ(again[0]["status"], "unchanged") << again[0];
            EXPECT_EQ(again[0]["changes"], json::array());
        }
    }
}

// A file that fails has its line with the error, the others theirs, in
// the order of the files.
TEST(CliJson, AFailedFileHasItsErrorLine)
{
    Files files;
    // The missing file stands in the middle, so the third line shows that the run goes on after a
    // failure.
    const std::vector<std::string> args = files.Expand({"@song", "@missing", "@untagged"});
    // The title given is the one @song already has, which makes its line "unchanged", while
    // @untagged gains a tag. Even with -q the error must still reach standard error.
    const ToolResult r = RunTool({"set", "--json", "-q", "-t", "Sample Song", args[0], args[1], args[2]});
    EXPECT_EQ(r.status, 1);
    const std::vector<json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0]["status"], "unchanged");
    EXPECT_EQ(lines[1]["file"], args[1]);
    EXPECT_EQ(lines[1]["status"], "failed");
    EXPECT_EQ(lines[1]["error"]["number"], 53);
    EXPECT_TRUE(lines[1]["error"]["message"].is_string());
    EXPECT_EQ(lines[2]["status"], "changed");
    EXPECT_FALSE(r.err.empty()); // the error line goes to standard error too
}

TEST(CliExitStatus, EachCommandAsItsHelpSays)
{
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // One failed file is enough for 1, even when another succeeds, as in show with @song and
    // @missing. A command line that cannot be carried out gives 2: set with nothing to set, a
    // rating of 9, or rename without a pattern. Note that clean gives 2 for a missing folder,
    // where the commands that take files give 1 for a missing file.
    const std::vector<Case> cases = {
        {{"show", "@song"}, 0},
        {{"show", "@song", "@missing"}, 1},
        {{"show", "--no-such-option", "@song"}, 2},
        {{"set", "-t", "X", "@song"}, 0},
        {{"set", "-t", "X", "@song", "@missing"}, 1},
        {{"set", "@song"}, 2},
        {{"set", "--rating", "9", "@song"}, 2},
        {{"convert", "--to", "2.4", "@song"}, 0},
        {{"convert", "--to", "2.4", "@missing"}, 1},
        {{"convert", "--to", "3", "@song"}, 2},
        {{"picture", "add", "@song", "@image"}, 0},
        {{"picture", "add", "@song", "@notimage"}, 1},
        {{"picture", "add", "@image", "@song"}, 2},
        {{"picture", "remove", "--all", "@missing"}, 1},
        {{"picture", "extract", "--all", "-o", "@dir", "@song"}, 0},
        {{"picture", "types"}, 0},
        {{"comment", "add", "@song", "Hi"}, 0},
        {{"comment", "add", "@missing", "Hi"}, 1},
        {{"comment", "add", "@song"}, 2},
        {{"comment", "remove", "--all", "@song"}, 0},
        {{"remove", "@song"}, 0},
        {{"remove", "@missing"}, 1},
        {{"replaygain", "@song"}, 0},
        {{"replaygain", "@missing"}, 1},
        {{"replaygain", "-n", "@song"}, 2},
        {{"apply", "@jsonl"}, 0},
        {{"apply", "@missing"}, 1},
        {{"copy", "@other", "@song"}, 0},
        {{"copy", "@missing", "@song"}, 1},
        {{"copy", "@song"}, 2},
        {{"rename", "-p", "%title%", "@song"}, 0},
        {{"rename", "-p", "%title%", "@untagged"}, 1},
        {{"rename", "@song"}, 2},
        {{"clean", "@dir"}, 0},
        {{"clean", "@missing"}, 2},
        {{"fix-encoding", "@song"}, 0},
        {{"fix-encoding", "@missing"}, 1},
        {{"genres"}, 0},
        {{"typelib"}, 0},
        {{"help", "set"}, 0},
        {{"help", "no-such-command"}, 2},
        {{"no-such-command"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        // Made anew for each row, since many rows change or rename their song and the next must
        // not see that.
        Files files;
        const ToolResult r = RunTool(files.Expand(c.args));
        EXPECT_EQ(r.status, c.status) << r.err;
    }
    // Every command's help says what its statuses mean.
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{{"show"},
                                                                                         {"set"},
                                                                                         {"convert"},
                                                                                         {"picture", "add"},
                                                                                         {"picture", "extract"},
                                                                                         {"picture", "remove"},
                                                                                         {"comment", "add"},
                                                                                         {"remove"},
                                                                                         {"replaygain"},
                                                                                         {"apply"},
                                                                                         {"copy"},
                                                                                         {"rename"},
                                                                                         {"clean"},
                                                                                         {"fix-encoding"},
                                                                                         {"genres"}}) {
        std::vector<std::string> help = {"help"};
        help.insert(help.end(), command.begin(), command.end());
        const ToolResult r = RunTool(help);
        // Only the start and the end of the sentence are matched, which leaves each command free
        // to word its own meaning of status 1.
        EXPECT_NE(r.out.find("Exit status: 0 done"), std::string::npos) << command[0];
        EXPECT_NE(r.out.find(", 2 bad arguments"), std::string::npos) << command[0];
    }
}

} // namespace
} // namespace kestrel::test
