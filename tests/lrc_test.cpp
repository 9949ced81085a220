/*
 * Checks how ParseLRC turns lyric text into timed lines and header pairs, and how FormatLRC turns
 * timed lines back into text. The reading tests compare whole vectors of TimedText, so order,
 * times in milliseconds and trimmed text are checked together. Malformed text must raise
 * kestrel::Error with the line named in its message. The last test goes both ways, and shows what
 * a round trip changes: the order and the digits below a centisecond.
 */
#include <kestrel/Error.h>
#include <kestrel/LRC.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kestrel::TimedText;

TEST(LRC, ReadsTimesAsTheFormatGivesThem)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<TimedText> lines;
    } cases[] = {
        {"centiseconds", "[01:02.50]A line\n", {{62500, "A line"}}},
        {"no fraction", "[00:07]Seven\n", {{7000, "Seven"}}},
        {"tenths and milliseconds", "[00:01.5]a\n[00:02.125]b\n", {{1500, "a"}, {2125, "b"}}},
        {"colon before the fraction", "[00:03:25]c\n", {{3250, "c"}}},
        {"minutes past 99", "[123:00.00]late\n", {{7380000, "late"}}},
        {"several stamps, one line each, in time order",
         "[00:10.00][00:30.00]Chorus\n[00:20.00]Verse\n",
         {{10000, "Chorus"}, {20000, "Verse"}, {30000, "Chorus"}}},
        {"same time keeps file order", "[00:05.00]one\n[00:05.00]two\n", {{5000, "one"}, {5000, "two"}}},
        {"positive offset comes earlier", "[offset:+500]\n[00:02.00]x\n", {{1500, "x"}}},
        {"negative offset comes later", "[offset:-250]\n[00:02.00]x\n", {{2250, "x"}}},
        {"offset never goes below zero", "[offset:+5000]\n[00:02.00]x\n", {{0, "x"}}},
        {"offset after the lines applies too", "[00:02.00]x\n[offset:+1000]\n", {{1000, "x"}}},
        {"CRLF, spaces and a byte-order mark", "\xEF\xBB\xBF[00:01.00]  Hi  \r\n", {{1000, "Hi"}}},
        {"lines without a stamp are passed over", "Just text\n\n[00:01.00]kept\n", {{1000, "kept"}}},
        {"a bracket in the text stays text", "[00:01.00][Chorus] la\n", {{1000, "[Chorus] la"}}},
        {"an empty lyric line keeps its time", "[00:04.00]\n", {{4000, ""}}},
        {"UTF-8 text", "[00:01.00]Ünal – 日本語\n", {{1000, "Ünal – 日本語"}}},
        {"no trailing newline", "[00:01.00]end", {{1000, "end"}}},
    };
    // A time is minutes × 60,000 plus seconds × 1000 plus the fraction, read as a decimal: .5 is
    // 500 ms and .125 is 125 ms. A positive offset is taken off, so 2000 with +500 gives 1500,
    // while +5000 stops at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrel::ParseLRC(c.text).lines, c.lines);
    }
}

TEST(LRC, HeaderTagsAreKeptApartFromTheLyrics)
{
    const kestrel::LRCLyrics lyrics = kestrel::ParseLRC("[ar:Artist]\n[ti: Title ]\n[al:Album]\n[by:Me]\n"
                                                        "[length:03:20]\n[00:01.00]line\n");
    // Pairs are expected in file order, with the spaces around a value trimmed. A value may hold a
    // colon itself: length keeps 03:20 whole.
    const std::vector<std::pair<std::string, std::string>> header = {
        {"ar", "Artist"}, {"ti", "Title"}, {"al", "Album"}, {"by", "Me"}, {"length", "03:20"}};
    EXPECT_EQ(lyrics.header, header);
    EXPECT_EQ(lyrics.lines, (std::vector<TimedText>{{1000, "line"}}));
}

TEST(LRC, RefusesWhatIsNoLRCNamingTheLine)
{
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"not UTF-8 (Latin-1 bytes)", "[00:01.00]ok\n[00:02.00]caf\xE9\n", "line 2"},
        {"seconds past 59", "[00:01.00]ok\n\n[00:75.00]x\n", "line 3"},
        {"letters in the fraction", "[00:01.xx]x\n", "line 1"},
        {"a fraction of four digits", "[00:01.0000]x\n", "line 1"},
        {"an offset that is no number", "[offset:soon]\n", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            kestrel::ParseLRC(c.text);
            // Records the failure and goes on to the next case; FAIL would leave the test here.
            ADD_FAILURE() << "accepted";
        } catch (const kestrel::Error& error) {
            EXPECT_EQ(error.number(), kestrel::kInvalidArgument);
            EXPECT_NE(std::string(error.what()).find(c.line), std::string::npos) << error.what();
        }
    }
}

TEST(LRC, WritesWhatItReads)
{
    const std::vector<TimedText> lines = {{0, "Start"}, {62509, "Ünal"}, {6000000, "Past 99 minutes"}, {61999, ""}};
    // FormatLRC keeps the order it is given and cuts to centiseconds: 62509 becomes 01:02.50,
    // which reads back as 62500. ParseLRC does the sorting, so 61990 comes before it below.
    EXPECT_EQ(kestrel::FormatLRC(lines), "[00:00.00]Start\n[01:02.50]Ünal\n[100:00.00]Past 99 minutes\n[01:01.99]\n");
    const std::vector<TimedText> sorted = {{0, "Start"}, {61990, ""}, {62500, "Ünal"}, {6000000, "Past 99 minutes"}};
    EXPECT_EQ(kestrel::ParseLRC(kestrel::FormatLRC(lines)).lines, sorted);
}
