// Synchronised lyrics (SYLT) by description and language: read from what
// mutagen writes, written so that mutagen reads them, in ID3v2.3 and 2.4,
// as LRC text, and frames whose bodies do not parse left as they are.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::pair<std::uint32_t, std::string>>;

// SYLT frames of every encoding, time format and a few content types.
const char* const kSyncedFixture = R"(
import sys, mutagen.id3 as m
v = int(sys.argv[2])
u = 3 if v == 4 else 1
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Song']))
t.add(m.SYLT(encoding=u, lang='deu', format=2, type=1, desc='Liedtext Ж', text=[('Eins', 0), ('Zwei Ω', 1500), ('', 3000)]))
t.add(m.SYLT(encoding=0, lang='eng', format=2, type=1, desc='', text=[('Hello', 250), ('world', 99999)]))
t.add(m.SYLT(encoding=1, lang='fra', format=1, type=5, desc='accords', text=[('Am', 10), ('C', 20)]))
t.add(m.SYLT(encoding=0, lang='eng', format=2, type=2, desc='second', text=[('x', 4294967295)]))
t.save(sys.argv[1], v2_version=v)
)";

// Every SYLT as mutagen reads it, in tag order.
const char* const kSyncedDump = R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1])
print(json.dumps({'version': t.version[1], 'sylt': [
    {'encoding': int(f.encoding), 'lang': f.lang, 'format': int(f.format), 'type': int(f.type), 'desc': f.desc,
     'lines': [[time, text] for text, time in f.text]} for f in t.getall('SYLT')]}))
)";

// Runs the dump script on the file and parses what it prints, an object with the tag's minor
// version and a "sylt" array. Lines come out as [time, text], time first, so that they convert
// straight into Lines. A failed script is reported by EXPECT rather than ASSERT, because ASSERT
// cannot be used in a function that returns a value.
json MutagenSynced(const std::string& path)
{
    const CommandResult r = RunPython(kSyncedDump, {path});
    EXPECT_EQ(r.status, 0);
    return json::parse(r.output);
}

// Puts the time first, as the dump script does, so that one comparison covers the times, the texts
// and their order.
Lines LinesOf(const SyncedLyrics& lyrics)
{
    Lines lines;
    for (const FrameV2::TimedText& line : lyrics.lines)
        lines.emplace_back(line.time, line.text);
    return lines;
}

// Fills in the values as given and checks none of them, so the refusal tests can also use it to
// build lyrics with a time format or content type that a set has to turn down.
SyncedLyrics Lyrics(const Lines& lines, std::int32_t timeFormat = SyncedLyrics::kMilliseconds,
                    std::int32_t contentType = 1)
{
    SyncedLyrics lyrics;
    lyrics.timeFormat = timeFormat;
    lyrics.contentType = contentType;
    for (const auto& [time, text] : lines)
        lyrics.lines.push_back({time, text});
    return lyrics;
}

// The parameter is the ID3v2 minor version, 3 or 4. It goes to the fixture script, which saves the
// tag in that version and picks UTF-8 for 2.4 or UTF-16 for 2.3 where a text needs Unicode.
class SyncedLyricsMutagen : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(SyncedLyricsMutagen, ReadsEachFrameMutagenWritesByDescriptionAndLanguage)
{
    const std::string path = MutagenTaggedFile(dir, kSyncedFixture, {std::to_string(GetParam())});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // The expected values are mutagen's own reading of the saved file, not the literals of the
    // fixture, so both readers are compared on the same bytes.
    const json expected = MutagenSynced(path)["sylt"];
    // Without this check an empty listing would let the loop below pass without comparing
    // anything.
    ASSERT_EQ(expected.size(), 4u);
    for (const json& f : expected) {
        SCOPED_TRACE(f.dump());
        // Each frame is looked up by its own language and then by an empty one, which matches any
        // language. The four descriptions differ, so both lookups must arrive at the same frame.
        for (const std::string& language : {f["lang"].get<std::string>(), std::string()}) {
            const std::optional<SyncedLyrics> lyrics = tag.GetSyncedLyricsV2(f["desc"], language);
            ASSERT_TRUE(lyrics.has_value());
            EXPECT_EQ(lyrics->timeFormat, f["format"]);
            EXPECT_EQ(lyrics->contentType, f["type"]);
            // The "second" frame has its line at 4294967295, the largest 32-bit time, so a reader
            // that went through a signed 32-bit value would show up here.
            EXPECT_EQ(LinesOf(*lyrics), f["lines"].get<Lines>());
        }
    }
    // The description exists, but only in "deu": a language that is given has to match as well.
    EXPECT_FALSE(tag.GetSyncedLyricsV2("Liedtext Ж", "eng").has_value());
    EXPECT_FALSE(tag.GetSyncedLyricsV2("liedtext ж").has_value()); // case counts
    EXPECT_FALSE(tag.GetSyncedLyricsV2("nothing").has_value());
    // Hundredths are cut, not rounded: 99999 ms is 1 min 39.999 s and becomes 01:39.99, not
    // 01:40.00.
    EXPECT_EQ(tag.GetSyncedLyricsLRCV2("", "eng"), "[00:00.25]Hello\n[01:39.99]world\n");
    EXPECT_EQ(tag.GetSyncedLyricsLRCV2("accords"), ""); // timed in MPEG frames
}

// What Kestrel writes in either version, mutagen reads: Latin-1 where the
// texts fit, else the version's Unicode encoding (UTF-16 in 2.3); the other
// frames stay as mutagen wrote them.
TEST_P(SyncedLyricsMutagen, WritesFramesMutagenReads)
{
    const int version = GetParam();
    // The language is what the set is given, writtenLanguage what the frame must carry afterwards.
    // They differ where the set gets an empty language: a new frame is given "XXX", while an
    // existing frame of that description keeps its own code.
    struct Case {
        const char* name;
        std::string description, language;
        SyncedLyrics lyrics;
        int encoding; // as mutagen reads it back
        std::string writtenLanguage;
    };
    const Case cases[] = {
        {"new, Unicode", "neu Ж", "rus", Lyrics({{0, "Раз"}, {1200, "два"}, {4294967295u, "end"}}),
         version == 4 ? 3 : 1, "rus"},
        {"new, Latin-1, no language", "plain", "", Lyrics({{5, "café"}}, SyncedLyrics::kMPEGFrames, 4), 0, "XXX"},
        {"replaces the frame of a language", "", "eng", Lyrics({{100, "new"}}), 0, "eng"},
        {"takes the language of the description's frame", "Liedtext Ж", "", Lyrics({{7, "sieben"}}, 2, 1),
         version == 4 ? 3 : 1, "deu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MutagenTaggedFile(dir, kSyncedFixture, {std::to_string(version)});
        // Taken before the update rewrites the file, as the reference for the frames that must
        // survive.
        const json before = MutagenSynced(path)["sylt"];
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        ASSERT_EQ(tag.SetSyncedLyricsV2(c.lyrics, c.description, c.language), 0);
        // The object gives what was set before the update and after it.
        ASSERT_TRUE(tag.GetSyncedLyricsV2(c.description, c.writtenLanguage).has_value());
        EXPECT_EQ(LinesOf(*tag.GetSyncedLyricsV2(c.description, c.writtenLanguage)), LinesOf(c.lyrics));
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
        EXPECT_EQ(LinesOf(*tag.GetSyncedLyricsV2(c.description, c.writtenLanguage)), LinesOf(c.lyrics));

        const json after = MutagenSynced(path);
        EXPECT_EQ(after["version"], version);
        // Stays null unless a frame with the expected description and language turns up, which the
        // assertion after the loop relies on.
        json written;
        std::size_t others = 0;
        for (const json& f : after["sylt"]) {
            if (f["desc"] == c.description && f["lang"] == c.writtenLanguage)
                written = f;
            else
                ++others;
        }
        ASSERT_FALSE(written.is_null());
        EXPECT_EQ(written["encoding"], c.encoding);
        EXPECT_EQ(written["format"], c.lyrics.timeFormat);
        EXPECT_EQ(written["type"], c.lyrics.contentType);
        EXPECT_EQ(written["lines"].get<Lines>(), LinesOf(c.lyrics));
        // Every other frame mutagen wrote is still there, as it was.
        std::size_t kept = 0;
        // Frames are compared as whole JSON objects, so a change of encoding, type, language or a
        // single time makes a frame count as lost. The pair that was set is left out on both
        // sides; each match adds 1.
        for (const json& f : before)
            for (const json& g : after["sylt"])
                kept += f == g && !(f["desc"] == c.description && f["lang"] == c.writtenLanguage);
        EXPECT_EQ(kept, others);
        // The fixture has four frames. The two new descriptions leave all four as others; the two
        // cases that replace a frame leave three.
        EXPECT_EQ(others, before.size() - (c.description == "neu Ж" || c.description == "plain" ? 0 : 1));

        // A fresh object has to take the lyrics from the file, so nothing still held in memory by
        // the first one can satisfy the check.
        ID3Tag again;
        ASSERT_EQ(again.GetID3v2Tag(path), 2);
        EXPECT_EQ(LinesOf(*again.GetSyncedLyricsV2(c.description, c.writtenLanguage)), LinesOf(c.lyrics));
    }
}

TEST_P(SyncedLyricsMutagen, SameLinesLeaveTheFileAsItIsAndNoLinesRemove)
{
    const std::string path = MutagenTaggedFile(dir, kSyncedFixture, {std::to_string(GetParam())});
    const Bytes original = ReadFile(path);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const SyncedLyrics held = *tag.GetSyncedLyricsV2("Liedtext Ж", "deu");
    // Setting what the tag already holds must not count as a change: the update then reports
    // "unchanged" and every byte of the file stays.
    ASSERT_EQ(tag.SetSyncedLyricsV2(held, "Liedtext Ж", "deu"), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(tag.LastWriteV2(), "unchanged");
    EXPECT_EQ(ReadFile(path), original);

    // Lyrics without lines remove the frame. The empty language reaches the "deu" frame through
    // its description alone.
    ASSERT_EQ(tag.SetSyncedLyricsV2(SyncedLyrics(), "Liedtext Ж", ""), 0);
    // A header such as [ar:] carries no time, so this text yields no lines and removes the frame
    // just as empty lyrics do.
    ASSERT_EQ(tag.SetSyncedLyricsLRCV2("[ar:Only a header]\n", "", "eng"), 0);
    EXPECT_FALSE(tag.GetSyncedLyricsV2("Liedtext Ж").has_value());
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json after = MutagenSynced(path);
    std::vector<std::string> left;
    for (const json& f : after["sylt"])
        left.push_back(f["desc"].get<std::string>() + ":" + f["lang"].get<std::string>());
    // Sorted because the check is about which frames are left, not about their order in the tag.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"accords:fra", "second:eng"}));
}

// Names the instances V23 and V24.
INSTANTIATE_TEST_SUITE_P(Versions, SyncedLyricsMutagen, ::testing::Values(3, 4),
                         [](const auto& info) { return "V2" + std::to_string(info.param); });

TEST(SyncedLyrics, RefusesWhatSYLTCannotHoldAndChangesNothing)
{
    TempDir dir;
    const std::string path = MutagenTaggedFile(dir, kSyncedFixture, {"4"});
    const Bytes original = ReadFile(path);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    struct Case {
        const char* name;
        SyncedLyrics lyrics;
        std::string description, language;
    };
    // Most cases aim at the fixture's existing frame with an empty description in "eng", so a set
    // that was refused but partly applied would show in the lookup further down. The strings with
    // a NUL are given their length, since construction from a plain literal would stop at the NUL.
    const Case cases[] = {
        {"time format 0", Lyrics({{1, "a"}}, 0), "", "eng"},
        {"time format 3", Lyrics({{1, "a"}}, 3), "", "eng"},
        {"content type 9", Lyrics({{1, "a"}}, 2, 9), "", "eng"},
        {"negative content type", Lyrics({{1, "a"}}, 2, -1), "", "eng"},
        {"two-letter language", Lyrics({{1, "a"}}), "", "en"},
        {"language beyond ISO-8859-1", Lyrics({{1, "a"}}), "", "ЖЖЖ"},
        {"NUL in a text", Lyrics({{1, std::string("a\0b", 3)}}), "", "eng"},
        {"NUL in the description", Lyrics({{1, "a"}}), std::string("d\0", 2), "eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.SetSyncedLyricsV2(c.lyrics, c.description, c.language), 5);
    }
    // In turn: a lone 0xE9 byte, which is not valid UTF-8; a stamp that is not a number; and 71582
    // min 48 s, which is 4294968000 ms and so 705 past the largest 32-bit time, 4294967295.
    const char* const badLRC[] = {"[00:01.00]caf\xe9\n", "[00:xx.00]a\n", "[71582:48.00]past 2^32 ms\n"};
    for (const char* lrc : badLRC) {
        SCOPED_TRACE(lrc);
        EXPECT_EQ(tag.SetSyncedLyricsLRCV2(lrc, "", "eng"), 5);
    }
    EXPECT_EQ(LinesOf(*tag.GetSyncedLyricsV2("", "eng")), (Lines{{250, "Hello"}, {99999, "world"}}));
    // After nothing but refused sets, the update has to leave the file byte for byte as it was.
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(ReadFile(path), original);
}

TEST(SyncedLyrics, LRCTextBecomesMillisecondLyrics)
{
    ID3Tag tag;
    // The offset of 500 ms is taken off each stamp: 1000 becomes 500, 3000 becomes 2500, and 200
    // would be -300 and stops at 0. The line with two stamps gives two entries, and the result is
    // ordered by time, so "first" leads although it comes last in the text.
    ASSERT_EQ(tag.SetSyncedLyricsLRCV2("[ti:Title]\n[offset:+500]\n[00:01.00][00:03.00]twice\n[00:00.20]first\n", "lrc",
                                       "eng"),
              0);
    const std::optional<SyncedLyrics> lyrics = tag.GetSyncedLyricsV2("lrc", "eng");
    ASSERT_TRUE(lyrics.has_value());
    EXPECT_EQ(lyrics->timeFormat, SyncedLyrics::kMilliseconds);
    EXPECT_EQ(lyrics->contentType, 1);
    // A positive offset brings the lines earlier, none before 0.
    EXPECT_EQ(LinesOf(*lyrics), (Lines{{0, "first"}, {500, "twice"}, {2500, "twice"}}));
    // The offset is already in the times, so the text written back has neither it nor the title
    // header.
    EXPECT_EQ(tag.GetSyncedLyricsLRCV2("lrc"), "[00:00.00]first\n[00:00.50]twice\n[00:02.50]twice\n");
}

// A SYLT whose body does not parse has no description to be found by: it is
// not read as lyrics, a set of the same pair adds a frame beside it, and
// its bytes are written back as they were.
TEST(SyncedLyrics, FramesWhoseBodiesDoNotParseStayAsTheyAre)
{
    // The exact body that the set below must produce, searched for in the written file.
    const Bytes good = SyncedLyricsBody(kLatin1, "eng", 2, 1, "", {{10, "good"}});
    // In turn: a time stamp of two bytes instead of four, a text without its terminator, an
    // encoding byte outside 0 to 3, and a body that ends before its fixed fields do.
    const Bytes bad[] = {
        Concat({{0}, FromText("eng"), {2, 1}, EncodeText(kLatin1, "", true), EncodeText(kLatin1, "x", true), {0, 0}}),
        Concat({{0}, FromText("eng"), {2, 1}, EncodeText(kLatin1, "", true), FromText("unterminated")}),
        Concat({{7}, FromText("eng"), {2, 1}, EncodeText(kLatin1, "", true)}),
        FromText("eng"),
    };
    for (const int version : {3, 4}) {
        for (const Bytes& body : bad) {
            SCOPED_TRACE(std::to_string(version) + " " + Hex(body));
            TempDir dir;
            const std::string path = dir.file("song.mp3");
            // Built with its frame header, so the search in the written file covers the header as
            // well as the body.
            const Bytes badFrame = FrameBytes(version, "SYLT", 0, body);
            WriteFile(path,
                      Concat({ID3v2Builder(version).rawFrame(badFrame).frame("TIT2", TextBody(kLatin1, "T")).build(),
                              AudioFrames(3)}));
            ID3Tag tag;
            ASSERT_EQ(tag.GetID3v2Tag(path), 2);
            EXPECT_FALSE(tag.GetSyncedLyricsV2("", "").has_value());
            EXPECT_FALSE(tag.GetSyncedLyricsV2("", "eng").has_value());
            ASSERT_EQ(tag.SetSyncedLyricsV2(Lyrics({{10, "good"}}), "", "eng"), 0);
            ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
            const Bytes written = ReadFile(path);
            EXPECT_NE(std::search(written.begin(), written.end(), badFrame.begin(), badFrame.end()), written.end());
            EXPECT_NE(std::search(written.begin(), written.end(), good.begin(), good.end()), written.end());
            ID3Tag again;
            ASSERT_EQ(again.GetID3v2Tag(path), 2);
            EXPECT_EQ(LinesOf(*again.GetSyncedLyricsV2("", "eng")), (Lines{{10, "good"}}));
        }
    }
}

// Other libraries' test files: each SYLT that the listing reads is found by
// its description and language with the same lines, and setting those
// lines again leaves the tag as it is; no file makes a lookup fail.
TEST(SyncedLyrics, PeerFilesGiveTheLinesTheirListingShows)
{
    std::string folder;
    const std::vector<std::string> files = PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files in " << folder;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ID3Tag tag;
        // Files that do not give a readable ID3v2 tag are passed over, not failed.
        if (tag.GetID3v2Tag(file) != 2)
            continue;
        EXPECT_NO_THROW(tag.GetSyncedLyricsV2());
        for (const std::shared_ptr<FrameV2>& frame : *tag.FramesV2()) {
            // Only parsed frames can be found by description, so the others have nothing to
            // compare.
            if (frame->ID() != "SYLT" || !frame->Parsed())
                continue;
            const std::optional<SyncedLyrics> lyrics = tag.GetSyncedLyricsV2(frame->Description(), frame->Language());
            ASSERT_TRUE(lyrics.has_value());
            EXPECT_EQ(lyrics->timeFormat, frame->TimeFormat());
            Lines listed;
            for (const FrameV2::TimedText& line : frame->SyncedTexts())
                listed.emplace_back(line.time, line.text);
            EXPECT_EQ(LinesOf(*lyrics), listed);
            // A language of three zero bytes is no code that a set takes.
            if (tag.SetSyncedLyricsV2(*lyrics, frame->Description(), frame->Language()) != 0)
                continue;
            try {
                // Sets made for earlier frames of the same file are still in the tag here, so none
                // of them may have counted as a change either.
                EXPECT_TRUE(tag.PreviewUpdateV2(file).unchanged);
            } catch (const Error&) {
                // A tag that no update can write: the update tests tell of those.
            }
        }
    }
}

} // namespace
} // namespace kestrel::test
