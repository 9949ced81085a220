/*
 * Runs chapter text through ParseChapterText and compares the marks or the error that come back.
 * Two tables cover the texts it accepts, as a simple clock list or as ffmpeg metadata, and those
 * it refuses. The remaining tests close the loop: marks go out through FormatChapterList and
 * FormatFFMetadata and must parse back equal, then travel through ffmpeg into an MP3 and out
 * again. The ffmpeg test needs the ffmpeg and ffprobe commands, and its steps depend on the files
 * written by earlier ones.
 */
#include <kestrel/ChapterText.h>
#include <kestrel/Error.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

using kestrel::ChapterMark;
using kestrel::ParseChapterText;
using namespace kestrel::test;

namespace {

// Reads in binary so that line endings reach the parser as they are on disk. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& name, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // command opens the file.
    std::ofstream(name, std::ios::binary) << text;
}

} // namespace

// Clock times become milliseconds: 00:05:12.340 is 5 * 60000 + 12340 = 312340. A TIMEBASE holds
// for its own chapter only: END=44100 at 1/44100 is 1000 ms, while the next chapter, which has
// none, reads START=1000 as 1000 ms.
TEST(ChapterText, ReadsBothForms)
{
    struct Case {
        const char* name;
        const char* text;
        // Ends the last chapter of a simple list, which carries starts only. The ffmpeg cases pass
        // 0 because their last chapter has its own END.
        std::int64_t audioMs;
        std::vector<ChapterMark> chapters;
        // True only when the starts had to be reordered; a list already in order reports false.
        bool sorted;
    } cases[] = {
        {"simple list, ends from the next start and the audio",
         "00:00:00.000 Intro\n00:05:12.340 Part two\n01:00:00 Late\n",
         3700000,
         {{0, 312340, "Intro"}, {312340, 3600000, "Part two"}, {3600000, 3700000, "Late"}},
         false},
        {"short clock forms and fractions", "0:00 A\n1:02.5 B\n", 70000, {{0, 62500, "A"}, {62500, 70000, "B"}}, false},
        {"starts out of order are sorted and said",
         "00:01:00 Second\n00:00:00 First\n",
         90000,
         {{0, 60000, "First"}, {60000, 90000, "Second"}},
         true},
        {"blank lines, CRLF, a title with spaces",
         "\r\n00:00:00.000   Intro  part \r\n\r\n",
         1000,
         {{0, 1000, "Intro  part"}},
         false},
        {"ffmpeg: time bases, escapes, comments, global metadata",
         ";FFMETADATA1\ntitle=Album\n# a comment\n[CHAPTER]\nTIMEBASE=1/44100\nSTART=0\nEND=44100\n"
         "title=A\\=B\\;C\\#D\\\\E\n[CHAPTER]\nSTART=1000\nEND=2500\ntitle=Two \\\nlines\n",
         0,
         {{0, 1000, "A=B;C#D\\E"}, {1000, 2500, "Two \nlines"}},
         false},
        {"ffmpeg: a chapter without END ends at the next",
         ";FFMETADATA1\n[CHAPTER]\nSTART=0\n[CHAPTER]\nSTART=5\nEND=9\n",
         0,
         {{0, 5, ""}, {5, 9, ""}},
         false},
        {"ffmpeg: other sections are not chapters",
         ";FFMETADATA1\n[STREAM]\ntitle=x\n[CHAPTER]\nSTART=0\nEND=1\n",
         0,
         {{0, 1, ""}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kestrel::ChapterText read = ParseChapterText(c.text, c.audioMs);
        EXPECT_EQ(read.chapters, c.chapters);
        EXPECT_EQ(read.sorted, c.sorted);
    }
}

TEST(ChapterText, RefusesNamingTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        // A start must lie before the audio's end: 00:01:00 is 60000 ms and is refused for audio
        // of exactly 60000.
        std::int64_t audioMs;
        const char* line;
    } cases[] = {
        {"not UTF-8", "00:00:00 Intro\n00:01:00 Caf\xE9\n", 0, "line 2"},
        {"a line of neither form", "00:00:00 Intro\nIntro at zero\n", 0, "line 2"},
        {"minutes past 59 in a clock", "00:75:00 X\n", 0, "line 1"},
        {"a negative start", "-00:00:01 X\n", 0, "line 1"},
        {"a start past the audio", "00:00:00 A\n\n00:10:00 B\n", 60000, "line 3"},
        {"the last start at the audio's end", "00:01:00 A\n", 60000, "line 1"},
        {"ffmpeg: overlapping chapters", ";FFMETADATA1\n[CHAPTER]\nSTART=0\nEND=10\n[CHAPTER]\nSTART=5\nEND=20\n", 0,
         "line 2"},
        {"ffmpeg: an end before the start", ";FFMETADATA1\n[CHAPTER]\nSTART=10\nEND=5\n", 0, "line 2"},
        {"ffmpeg: a negative time", ";FFMETADATA1\n[CHAPTER]\nSTART=-5\nEND=5\n", 0, "line 3"},
        {"ffmpeg: a bad time base", ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/0\nSTART=0\nEND=5\n", 0, "line 3"},
        {"ffmpeg: a chapter without START", ";FFMETADATA1\n[CHAPTER]\nEND=5\n[CHAPTER]\nSTART=6\nEND=7\n", 0, "line 4"},
        {"ffmpeg: a line without =", ";FFMETADATA1\n[CHAPTER]\nSTART 0\n", 0, "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseChapterText(c.text, c.audioMs);
            // Reached only when the parser returns normally; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const kestrel::Error& error) {
            EXPECT_EQ(error.number(), kestrel::kInvalidArgument);
            EXPECT_NE(std::string(error.what()).find(c.line), std::string::npos) << error.what();
        }
    }
}

TEST(ChapterText, WritesWhatItReads)
{
    // The first title holds the characters that ffmpeg metadata must escape, while the simple list
    // writes them as they are.
    const std::vector<ChapterMark> chapters = {{0, 312340, "Intro = start; #1 \\ all"}, {312340, 3725001, "Two"}};
    EXPECT_EQ(kestrel::FormatChapterList(chapters), "00:00:00.000 Intro = start; #1 \\ all\n00:05:12.340 Two\n");
    // The list drops the end times, so the last one, 3725001, has to come back in as the audio
    // length. The ffmpeg form below keeps it and needs no length.
    EXPECT_EQ(ParseChapterText(kestrel::FormatChapterList(chapters), 3725001).chapters, chapters);
    EXPECT_EQ(ParseChapterText(kestrel::FormatFFMetadata(chapters), 0).chapters, chapters);
}

// ffmpeg is the peer that writes and reads this format: what we write it
// reads (its chapters, as ffprobe lists them), and what it writes we read.
TEST(ChapterText, FFmpegReadsOursAndWeReadItsOwn)
{
    TempDir dir;
    const std::vector<ChapterMark> chapters = {{0, 700, "In=tro; #1"}, {700, 2000, "Back\\slash"}};
    WriteText(dir.file("ours.txt"), kestrel::FormatFFMetadata(chapters));
    // Two seconds of tone match the last chapter's end at 2000 ms.
    RunCommand("ffmpeg -loglevel error -y -f lavfi -i sine=duration=2 -ac 1 -ar 44100 " + dir.file("tone.wav"));
    // Inputs count from 0, so -map_chapters 1 takes the chapters from ours.txt and the audio comes
    // from the tone.
    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -y -i " + dir.file("tone.wav") + " -i " + dir.file("ours.txt") +
                         " -map_chapters 1 -c:a libmp3lame -id3v2_version 3 " + dir.file("chapters.mp3"))
                  .status,
              0);
    // The default writer, one value a line, escapes nothing.
    const CommandResult probe = RunCommand("ffprobe -v error -show_chapters -of default=nw=1:nk=1 "
                                           "-show_entries chapter=start,end:chapter_tags=title " +
                                           dir.file("chapters.mp3"));
    // Start, end and title of each chapter in turn, the times in milliseconds.
    EXPECT_EQ(probe.output, "0\n700\nIn=tro; #1\n700\n2000\nBack\\slash\n");

    ASSERT_EQ(RunCommand("ffmpeg -loglevel error -y -i " + dir.file("chapters.mp3") + " -f ffmetadata " +
                         dir.file("theirs.txt"))
                  .status,
              0);
    const kestrel::ChapterText theirs = ParseChapterText(ReadText(dir.file("theirs.txt")), 0);
    // Fatal, because the checks below index both chapters.
    ASSERT_EQ(theirs.chapters.size(), 2u);
    EXPECT_EQ(theirs.chapters[0].title, "In=tro; #1");
    EXPECT_EQ(theirs.chapters[1].title, "Back\\slash");
    EXPECT_EQ(theirs.chapters[0].endMs, theirs.chapters[1].startMs);
}
