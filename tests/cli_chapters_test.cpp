// kestrel chapters: listing, import from both chapter list formats (ends
// from the next start and the audio's length), export, removal, dry runs,
// refusals that leave the file as it was, and round trips through ffmpeg.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"

namespace kestrel::test {
namespace {

using json = nlohmann::json;

// A song of six seconds of audio, made by ffmpeg, without tags.
std::string Song(const TempDir& dir, const std::string& name = "song.mp3")
{
    const std::string path = dir.file(name);
    EXPECT_EQ(RunCommand("ffmpeg -loglevel error -f lavfi -i sine=d=6 -ac 1 -b:a 64k " + ShellQuote(path)).status, 0);
    return path;
}

std::string PutText(const TempDir& dir, const std::string& name, const std::string& text)
{
    return PutFile(dir, name, FromText(text));
}

// The chapters as ffprobe reads them: [[start ms, end ms, title], ...].
json FFprobeChapters(const std::string& path)
{
    const CommandResult r = RunCommand("ffprobe -loglevel error -print_format json -show_chapters " + ShellQuote(path));
    EXPECT_EQ(r.status, 0);
    json out = json::array();
    const json probed = json::parse(r.output);
    for (const json& c : probed["chapters"]) {
        const auto ms = [](const json& t) {
            return static_cast<long long>(std::stod(t.get<std::string>()) * 1000 + 0.5);
        };
        out.push_back({ms(c["start_time"]), ms(c["end_time"]), c["tags"].value("title", "")});
    }
    return out;
}

// A simple list: the ends come from the next start, the last one's from the
// audio (six seconds); ffprobe reads what was written, and the listing and
// both exports give it back.
TEST(CliChapters, ImportsASimpleListThatFFprobeReads)
{
    const TempDir dir;
    const std::string song = Song(dir);
    const std::string list =
        PutText(dir, "c.txt", "00:00:00.000 Intro\n\n0:02.5 Middle \xe2\x80\x93 \xc3\xbc\n00:00:04 End\n");
    const ToolResult r = RunTool({"chapters", "import", "-q", song, list});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FFprobeChapters(song),
              (json{{0, 2500, "Intro"}, {2500, 4000, "Middle \xe2\x80\x93 \xc3\xbc"}, {4000, 6000, "End"}}));
    EXPECT_EQ(RunTool({"chapters", "-q", song}).out, song + "\n  1. 00:00:00.000\xe2\x80\x93"
                                                            "00:00:02.500 \"Intro\"\n"
                                                            "  2. 00:00:02.500\xe2\x80\x93"
                                                            "00:00:04.000 \"Middle \xe2\x80\x93 \xc3\xbc\"\n"
                                                            "  3. 00:00:04.000\xe2\x80\x93"
                                                            "00:00:06.000 \"End\"\n");
    EXPECT_EQ(RunTool({"chapters", "export", "-q", song}).out,
              "00:00:00.000 Intro\n00:00:02.500 Middle \xe2\x80\x93 \xc3\xbc\n00:00:04.000 End\n");
    EXPECT_EQ(
        RunTool({"chapters", "export", "--ffmetadata", "-q", song}).out,
        FormatFFMetadata({{0, 2500, "Intro"}, {2500, 4000, "Middle \xe2\x80\x93 \xc3\xbc"}, {4000, 6000, "End"}}));
    // show lists them after the frames, show --json with their frames.
    const std::vector<std::string> lines = OutputLines(RunTool({"show", "-q", song}).out);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "    Chapter 1: 00:00:00.000\xe2\x80\x93"
                        "00:00:02.500 \"Intro\""),
              lines.end());
    const json shown = json::parse(RunTool({"show", "--json", "-q", song}).out);
    const json& chapters = shown["id3v2"]["chapters"];
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[2]["element_id"], "chp2");
    EXPECT_EQ(chapters[2]["end_ms"], 6000);
    EXPECT_EQ(chapters[2]["start_offset"], nullptr);
    EXPECT_EQ(chapters[2]["frames"][0]["id"], "TIT2");
    EXPECT_EQ(chapters[2]["frames"][0]["text"], json{"End"});
}

// Chapters that ffmpeg wrote read as ffmpeg meant them, and our export in
// its metadata format, fed back to ffmpeg, gives the same chapters again:
// escapes and all.
TEST(CliChapters, RoundTripThroughFFmpeg)
{
    const TempDir dir;
    const std::string meta = PutText(dir, "m.txt",
                                     ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=One \\= two\n"
                                     "[CHAPTER]\nTIMEBASE=1/100\nSTART=150\nEND=400\ntitle=Drei\\; vier \\\\ \\#5\n");
    const std::string made = dir.file("made.mp3");
    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -f lavfi -i sine=d=6 -f ffmetadata -i " + ShellQuote(meta) +
                         " -map 0:a -map_chapters 1 " + ShellQuote(made))
                  .status,
              0);
    const json expected = {{0, 1500, "One = two"}, {1500, 4000, "Drei; vier \\ #5"}};
    ASSERT_EQ(FFprobeChapters(made), expected);
    const std::string exported =
        PutText(dir, "ours.txt", RunTool({"chapters", "export", "--ffmetadata", "-q", made}).out);
    // ffmpeg reads our export into a file of its own.
    const std::string again = dir.file("again.mp3");
    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -f lavfi -i sine=d=6 -f ffmetadata -i " + ShellQuote(exported) +
                         " -map 0:a -map_chapters 1 " + ShellQuote(again))
                  .status,
              0);
    EXPECT_EQ(FFprobeChapters(again), expected);
    // And our import of it into another song gives ffprobe the same.
    const std::string song = Song(dir, "other.mp3");
    ASSERT_EQ(RunTool({"chapters", "import", "-q", song, exported}).status, 0);
    EXPECT_EQ(FFprobeChapters(song), expected);
}

// A dry run shows the chapters before and after and writes nothing; starts
// out of order are sorted and said; remove drops them and the table.
TEST(CliChapters, DryRunSortedStartsAndRemove)
{
    const TempDir dir;
    const std::string song = Song(dir);
    ASSERT_EQ(RunTool({"chapters", "import", "-q", song, PutText(dir, "a.txt", "0:00 Old\n")}).status, 0);
    const Bytes before = ReadFile(song);
    const std::string list = PutText(dir, "b.txt", "0:03 Second\n0:00 First\n");
    ToolResult r = RunTool({"chapters", "import", "-n", "-q", song, list});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, song + "\n  Chapter 1: 00:00:00.000\xe2\x80\x93"
                            "00:00:06.000 \"Old\" -> 00:00:00.000\xe2\x80\x93"
                            "00:00:03.000 \"First\"\n"
                            "  Chapter 2: (none) -> 00:00:03.000\xe2\x80\x93"
                            "00:00:06.000 \"Second\"\n");
    EXPECT_NE(r.err.find(list + ": the chapters' starts were not in time order: they are sorted"), std::string::npos);
    EXPECT_EQ(ReadFile(song), before);

    r = RunTool({"chapters", "remove", "-n", "-q", song});
    EXPECT_EQ(r.out, song + "\n  Chapter 1: 00:00:00.000\xe2\x80\x93"
                            "00:00:06.000 \"Old\" -> (none)\n");
    EXPECT_EQ(ReadFile(song), before);
    ASSERT_EQ(RunTool({"chapters", "remove", "-q", song}).status, 0);
    EXPECT_EQ(FFprobeChapters(song), json::array());
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(song), 2);
    for (const auto& frame : *tag.FramesV2())
        EXPECT_TRUE(frame->ID() != "CHAP" && frame->ID() != "CTOC") << frame->ID();
    EXPECT_EQ(RunTool({"chapters", "-q", song}).out, song + "\n  no chapters\n");
}

// A list that cannot be written is refused with its line, before any file
// is touched (usage error); a start past the end of a file's audio fails
// that file only.
TEST(CliChapters, RefusalsNameTheLineAndWriteNothing)
{
    struct Case {
        const char* name;
        std::string text;
        const char* said;
        int status;
    };
    const Case cases[] = {
        {"overlap", ";FFMETADATA1\n[CHAPTER]\nSTART=0\nEND=3000\n[CHAPTER]\nSTART=2000\nEND=4000\n", "line", 2},
        {"negative", ";FFMETADATA1\n[CHAPTER]\nSTART=-5\nEND=3000\n", "line", 2},
        {"no time", "Intro\n", "line 1", 2},
        {"not UTF-8", "0:00 Intro\n0:01 Caf\xe9\n", "line 2", 2},
        {"past the audio", "0:00 Intro\n0:07 Late\n", "line 2", 1},
    };
    const TempDir dir;
    const std::string song = Song(dir);
    ASSERT_EQ(RunTool({"chapters", "import", "-q", song, PutText(dir, "a.txt", "0:00 Kept\n")}).status, 0);
    const Bytes before = ReadFile(song);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunTool({"chapters", "import", "-q", song, PutText(dir, "bad.txt", c.text)});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(song), before);
    }
}

} // namespace
} // namespace kestrel::test
