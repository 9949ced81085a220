// ID3Tag::ReadCodePageV2: frames marked ISO-8859-1 read in a code page the
// client names, for the reads that follow, with nothing written by it.
#include <kestrel/CodePage.h>
#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/CodePageText.h"
#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

struct MojibakeCase {
    const char* page;      // as the client names it
    const char* iconvName; // the tagger's code page
    std::string title, artist, description, text;
};

const MojibakeCase kCases[] = {
    {"CP1251", "CP1251", "Привет мир", "Кино", "Настроение", "Группа крови"},
    {"shift_jis", "CP932", "春の海", "宮城道雄", "説明", "日本の音楽"},
};

// A tag whose TIT2, TPE1 (a list), TXXX and COMM hold the texts in the
// tagger's code page marked ISO-8859-1, with a TALB that is Unicode already
// and a TCOM whose byte 0x98 CP1251 lacks (Shift-JIS reads it as a lead byte
// cut off).
Bytes MislabelledTag(const MojibakeCase& c)
{
    return ID3v2Builder(3)
        .frame("TIT2", Concat({{kLatin1}, EncodeIn(c.title, c.iconvName)}))
        .frame("TPE1", Concat({{kLatin1}, EncodeIn(c.artist, c.iconvName), {0}, EncodeIn(c.title, c.iconvName)}))
        .frame("TXXX", MislabelledUserText(c.description, c.text, c.iconvName))
        .frame("COMM", MislabelledComment("eng", c.description, c.text, c.iconvName))
        .frame("TALB", TextBody(kUtf16, "Ïðèâåò"))
        .frame("TCOM", Bytes{kLatin1, 'A', 0x98})
        .build();
}

std::string SongWith(const TempDir& dir, const Bytes& tag)
{
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({tag, AudioFrames(4)}));
    return path;
}

TEST(ReadCodePage, LatinFramesReadInTheNamedPageEverywhereTheirTextsAreGiven)
{
    for (const MojibakeCase& c : kCases) {
        SCOPED_TRACE(c.page);
        TempDir dir;
        const std::string path = SongWith(dir, MislabelledTag(c));
        ID3Tag tag;
        EXPECT_EQ(tag.ReadCodePageV2(), "ISO-8859-1");
        tag.ReadCodePageV2(c.page);
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);

        EXPECT_EQ(tag.GetFrameV2("TIT2").text(), c.title);
        EXPECT_EQ(tag.GetFrameV2("TPE1").text(), c.artist + std::string(1, '\0') + c.title);
        EXPECT_EQ(tag.GetUserTextV2(c.description), c.text);
        ASSERT_EQ(tag.CommentsV2()->Count(), 1);
        EXPECT_EQ(tag.CommentsV2()->Item(1)->Description(), c.description);
        EXPECT_EQ(tag.CommentsV2()->Item(1)->Comment(), c.text);
        // A Unicode frame means what it says.
        EXPECT_EQ(tag.GetFrameV2("TALB").text(), "Ïðèâåò");

        const std::shared_ptr<FramesV2> frames = tag.FramesV2();
        ASSERT_EQ(frames->Count(), 6);
        EXPECT_EQ(frames->Item(1)->Text(), c.title);
        EXPECT_EQ(frames->Item(2)->Texts(), (std::vector<std::string>{c.artist, c.title}));
        EXPECT_EQ(frames->Item(3)->Description(), c.description);
        EXPECT_EQ(frames->Item(3)->Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(frames->Item(4)->Description(), c.description);
        EXPECT_EQ(frames->Item(5)->Text(), "Ïðèâåò");
        // The encoding byte is still the one the tag holds.
        EXPECT_EQ(frames->Item(1)->Encoding(), 0);

        FileSnapshot snapshot;
        ASSERT_EQ(ReadFileSnapshot(tag, path, snapshot), 0);
        ASSERT_TRUE(snapshot.tag);
        EXPECT_EQ(snapshot.tag->frames.at(0).frame->Text(), c.title);
        ASSERT_EQ(snapshot.tag->comments.size(), 1u);
        EXPECT_EQ(snapshot.tag->comments[0].text, c.text);
        FileSnapshot named;
        ASSERT_EQ(ReadFileSnapshot(tag, path, named, FileSnapshot::Frames::ByName), 0);
        const auto titled = std::find_if(named.tag->named.begin(), named.tag->named.end(),
                                         [](const FileSnapshot::NamedValue& v) { return v.name == "TIT2"; });
        ASSERT_NE(titled, named.tag->named.end());
        EXPECT_EQ(titled->value.text(), c.title);
    }
}

TEST(ReadCodePage, StringsThatAreNoTextOfThePageAndTheDefaultReadAsTheFormatSays)
{
    TempDir dir;
    const std::string path = SongWith(dir, MislabelledTag(kCases[0]));
    ID3Tag tag;
    tag.ReadCodePageV2("CP1251");
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.GetFrameV2("TCOM").text(), "A\u0098");
    EXPECT_EQ(tag.FramesV2()->Item(6)->Text(), "A\u0098");

    // Back to the default, the next read gives every byte as one character.
    tag.ReadCodePageV2("latin1");
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.ReadCodePageV2(), "ISO-8859-1");
    EXPECT_EQ(tag.GetFrameV2("TIT2").text(), "Ïðèâåò ìèð");
    EXPECT_EQ(tag.FramesV2()->Item(1)->Text(), "Ïðèâåò ìèð");
}

TEST(ReadCodePage, AnUnknownNameThrowsAndLeavesTheSettingAsItWas)
{
    ID3Tag tag;
    tag.ReadCodePageV2("windows-1251");
    for (const char* name : {"", "CP437", "UTF-8", "CP1251x"}) {
        SCOPED_TRACE(name);
        try {
            tag.ReadCodePageV2(name);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kInvalidArgument);
        }
        EXPECT_EQ(tag.ReadCodePageV2(), "CP1251");
    }
}

// An update of another frame leaves the mislabelled frames' bytes as they
// were; a frame the client sets is written in Unicode, and mutagen reads
// both so.
TEST(ReadCodePage, UpdatesWriteBackUnchangedFramesByteForByteAndSetOnesInUnicode)
{
    for (const MojibakeCase& c : kCases) {
        SCOPED_TRACE(c.page);
        TempDir dir;
        const Bytes original = MislabelledTag(c);
        const std::string path = SongWith(dir, original);
        ID3Tag tag;
        tag.ReadCodePageV2(c.page);
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        // Setting a frame to the text it reads as changes nothing.
        ASSERT_EQ(tag.SetFrameV2("TPE1", Value(c.artist + std::string(1, '\0') + c.title)), 0);
        ASSERT_EQ(tag.SetFrameV2("TIT2", Value(c.text)), 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

        const Bytes written = ReadFile(path);
        const Bytes title = Concat({{kLatin1}, EncodeIn(c.title, c.iconvName)});
        const Bytes artist = Concat({{kLatin1}, EncodeIn(c.artist, c.iconvName), {0}, EncodeIn(c.title, c.iconvName)});
        EXPECT_TRUE(Contains(written, FrameBytes(3, "TPE1", 0, artist)));
        EXPECT_TRUE(
            Contains(written, FrameBytes(3, "TXXX", 0, MislabelledUserText(c.description, c.text, c.iconvName))));
        EXPECT_TRUE(
            Contains(written, FrameBytes(3, "COMM", 0, MislabelledComment("eng", c.description, c.text, c.iconvName))));
        EXPECT_FALSE(Contains(written, FrameBytes(3, "TIT2", 0, title)));

        ID3Tag plain;
        ASSERT_EQ(plain.GetID3v2Tag(path), 2);
        EXPECT_NE(plain.FramesV2()->Item(1)->Encoding(), 0);
        EXPECT_EQ(plain.GetFrameV2("TIT2").text(), c.text);

        const nlohmann::json listing = MutagenListing(path);
        ASSERT_EQ(listing["frames"][0]["id"], "TIT2");
        EXPECT_EQ(listing["frames"][0]["texts"][0], c.text);
        EXPECT_EQ(listing["frames"][1]["encoding"], 0);
    }
}

} // namespace
} // namespace kestrel::test
