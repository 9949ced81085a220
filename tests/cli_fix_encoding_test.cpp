// kestrel fix-encoding: frames marked ISO-8859-1 that hold text of another
// code page, shown, rewritten in Unicode where the detector is sure or
// --from names the code page, and read back by mutagen.
#include <kestrel/CodePage.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/CliBuilders.h"
#include "support/CodePageText.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The encoding byte says ISO-8859-1 whatever iconvName is, so the label is true only when that is
// ISO-8859-1, as for TPE1 in MixedSong.
Bytes Latin1Frame(const std::string& text, const char* iconvName)
{
    return Concat({{kLatin1}, EncodeIn(text, iconvName)});
}

// "Antonín Dvořák" in CP1250 reads as "Antonín Dvoøák": plausible enough
// as ISO-8859-1 that the detector is not sure.
constexpr const char* kUnsure = "Antonín Dvořák";

// A tag of that version with mojibake in TIT2 (CP1251) and COMM (CP1250),
// a correct French TPE1 and an unsure TALB.
Bytes MixedSong(int version)
{
    return Concat({ID3v2Builder(version)
                       .frame("TIT2", Latin1Frame("Привет мир", "CP1251"))
                       .frame("TPE1", Latin1Frame("Café crème", "ISO-8859-1"))
                       .frame("COMM", MislabelledComment("pol", "", "Łódź nocą", "CP1250"))
                       .frame("TALB", Latin1Frame(kUnsure, "CP1250"))
                       .build(),
                   AudioFrames(8)});
}

struct ReadFrame {
    std::int32_t encoding;
    std::string text;
};

// Reads the file back through the library instead of trusting the tool's output, and returns the
// first frame with this ID. A missing frame is recorded as a failure without stopping the test;
// the caller then gets an empty text.
ReadFrame Frame(const std::string& file, const std::string& id)
{
    ID3Tag tag;
    EXPECT_EQ(tag.GetID3v2Tag(file), 2);
    for (const auto& frame : *tag.FramesV2())
        if (frame->ID() == id)
            return {frame->Encoding(), frame->Text()};
    ADD_FAILURE() << "no " << id << " in " << file;
    return {};
}

TEST(CliFixEncoding, DetectorIsUnsureOfTheFixture)
{
    // Guards the fixture: the tests below expect TALB to be left alone without --from, which holds
    // only while the guess is right but not sure. Of its accented letters only ř differs between
    // the two code pages: byte 0xF8, which ISO-8859-1 reads as ø.
    const CodePageGuess guess = DetectCodePage(EncodeIn(kUnsure, "CP1250"));
    EXPECT_EQ(guess.page, CodePage::CP1250);
    EXPECT_FALSE(guess.sure);
}

TEST(CliFixEncoding, DryRunShowsEachFrameAndWritesNothing)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, MixedSong(3));
    const ToolResult r = RunTool({"fix-encoding", "-n", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("  TIT2: \"Ïðèâåò ìèð\" -> \"Привет мир\" (CP1251)\n"));
    // ź is 0x9F in CP1250, a control character in ISO-8859-1. The output shows it escaped as the
    // two octal bytes of its UTF-8 form, C2 9F, while Ł (0xA3) and ą (0xB9) appear as £ and ¹.
    EXPECT_THAT(r.out, HasSubstr("  COMM::pol: \"£ód\\302\\237 noc¹\" -> \"Łódź nocą\" (CP1250)\n"));
    EXPECT_THAT(r.out,
                HasSubstr("  TALB: \"Antonín Dvoøák\" left alone: CP1250 would read \"Antonín Dvořák\", not sure"));
    // A frame whose text is already right is not listed at all, unlike the unsure one, which is
    // listed with its reason.
    EXPECT_THAT(r.out, Not(HasSubstr("TPE1")));
    // MixedSong builds the same bytes on each call, so a fresh call stands for the untouched file.
    EXPECT_EQ(ReadFile(file), MixedSong(3));
}

TEST(CliFixEncoding, RewritesSureFramesInUnicodeOfTheVersion)
{
    // ID3v2.3 has no UTF-8 encoding, so its Unicode frames must be UTF-16; ID3v2.4 added UTF-8.
    const struct {
        int version;
        std::int32_t encoding;
    } cases[] = {{3, kUtf16}, {4, kUtf8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        const std::string file = dir.file("song.mp3");
        WriteFile(file, MixedSong(c.version));
        const ToolResult r = RunTool({"fix-encoding", file});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("-> \"Привет мир\" (CP1251)"));

        const ReadFrame title = Frame(file, "TIT2");
        EXPECT_EQ(title.encoding, c.encoding);
        EXPECT_EQ(title.text, "Привет мир");
        // The correct and the unsure frames keep their bytes.
        EXPECT_EQ(Frame(file, "TPE1").encoding, kLatin1);
        // Still read as ISO-8859-1, so ø stays; a rewrite from CP1250 would give ř here.
        EXPECT_EQ(Frame(file, "TALB").text, "Antonín Dvoøák");

        const nlohmann::json tags = MutagenTags({file})[file];
        EXPECT_EQ(tags["v2"]["TIT2"], "Привет мир");
        EXPECT_EQ(tags["v2"]["TPE1"], "Café crème");
        EXPECT_EQ(tags["comments"][0][1], "Łódź nocą");

        // Repaired once: a second run finds nothing more to write.
        const Bytes once = ReadFile(file);
        // TALB is still mislabelled at this point, so the count of 0 also shows that a frame left
        // alone is not counted as changed.
        const ToolResult again = RunTool({"fix-encoding", file});
        EXPECT_EQ(again.status, 0);
        EXPECT_THAT(again.err, HasSubstr("0 changed"));
        EXPECT_EQ(ReadFile(file), once);
    }
}

TEST(CliFixEncoding, RepairsDescriptionsOfUserTextsAndLyrics)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({ID3v2Builder(3)
                                .frame("TXXX", MislabelledUserText("Настроение", "Весёлое настроение", "CP1251"))
                                .frame("USLT", MislabelledComment("rus", "Настроение", "Весёлое настроение", "CP1251"))
                                .build(),
                            AudioFrames(4)}));
    const ToolResult r = RunTool({"fix-encoding", file});
    EXPECT_EQ(r.status, 0) << r.err;
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    // The description is the lookup key, so this finds the frame only if the description was
    // converted as well as the value.
    EXPECT_EQ(tag.GetUserTextV2("Настроение"), "Весёлое настроение");
    EXPECT_EQ(tag.GetLyricsV2("Настроение", "rus"), "Весёлое настроение");
    // The frames of the old descriptions are gone, not kept beside.
    EXPECT_EQ(tag.FramesV2()->Count(), 2);
    // One encoding byte covers both the description and the text of a frame, so the two have to be
    // converted together.
    for (const auto& frame : *tag.FramesV2())
        EXPECT_EQ(frame->Encoding(), kUtf16) << frame->ID();
}

TEST(CliFixEncoding, FromNamesTheCodePage)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, MixedSong(3));
    // Naming the page overrides the detector's doubt, so TALB is now rewritten. TIT2 holds CP1251
    // text, for which this page is wrong, and is not checked.
    const ToolResult r = RunTool({"fix-encoding", "--from", "windows-1250", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Frame(file, "TALB").text, kUnsure);
    EXPECT_EQ(Frame(file, "COMM").text, "Łódź nocą");

    const ToolResult bad = RunTool({"fix-encoding", "--from", "EBCDIC", file});
    // An unknown page name ends with status 2, whereas a frame that a known page cannot read
    // leaves the status at 0, as the next test shows.
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("unknown code page 'EBCDIC'"));
}

TEST(CliFixEncoding, FromLeavesFramesItCannotRead)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    // 0x98 is no character of CP1251.
    const Bytes song = Concat({ID3v2Builder(3).frame("TIT2", Bytes{kLatin1, 'A', 0x98}).build(), AudioFrames(4)});
    WriteFile(file, song);
    const ToolResult r = RunTool({"fix-encoding", "--from", "CP1251", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("left alone: no text of CP1251"));
    // 'A' alone would be readable, but one bad byte keeps the whole frame as it was: nothing is
    // converted in part.
    EXPECT_EQ(ReadFile(file), song);
}

TEST(CliFixEncoding, TrailerFillsMissingFramesAndKeepsItsBytes)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    // The builder is given strings, so the CP1251 bytes are copied one by one into char,
    // unconverted. The title takes 12 bytes, within the 30 of an ID3v1 title field.
    const Bytes bytes = [] {
        std::string title, artist;
        for (std::uint8_t b : EncodeIn("Группа крови", "CP1251"))
            title.push_back(static_cast<char>(b));
        for (std::uint8_t b : EncodeIn("Кино", "CP1251"))
            artist.push_back(static_cast<char>(b));
        return TrailerBuilder().identifier("TAG").title(title).artist(artist).genre(255).bytes();
    }();
    // The tag holds its own artist: only the title frame is missing.
    WriteFile(file, Concat({ID3v2Builder(3).frame("TPE1", TextBody(kUtf16, "Kino")).build(), AudioFrames(4), bytes}));

    const ToolResult dry = RunTool({"fix-encoding", "-n", "--v1", file});
    EXPECT_THAT(dry.out, HasSubstr("  ID3v1 title -> TIT2: \"Ãðóïïà êðîâè\" -> \"Группа крови\" (CP1251)\n"));
    EXPECT_THAT(dry.out, Not(HasSubstr("ID3v1 artist")));

    const ToolResult r = RunTool({"fix-encoding", "--v1", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Frame(file, "TIT2").text, "Группа крови");
    // "Kino" differs from the trailer's "Кино", so this shows that a frame already present wins
    // over the trailer's text.
    EXPECT_EQ(Frame(file, "TPE1").text, "Kino");
    const Bytes after = ReadFile(file);
    // An ID3v1 trailer is the last 128 bytes of a file; the size must be checked first, or end() -
    // 128 could point before the start.
    ASSERT_GE(after.size(), 128u);
    EXPECT_EQ(Bytes(after.end() - 128, after.end()), bytes);

    // Without --v1 the trailer is not looked at.
    WriteFile(file, Concat({AudioFrames(4), bytes}));
    // This file has no ID3v2 tag, so equal bytes also show that none was created.
    EXPECT_EQ(RunTool({"fix-encoding", file}).status, 0);
    EXPECT_EQ(ReadFile(file), Concat({AudioFrames(4), bytes}));
}

} // namespace
} // namespace kestrel::test
