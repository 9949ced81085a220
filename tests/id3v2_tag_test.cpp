// The ID3v2 operations of the tag object, seen as a client sees them: frame
// access, the MusicMatch fields, pictures and comments and the frames they
// stand for (what an update carries over, rewrites, adds or removes), and
// reading, writing and removing tags of real files.
#include <kestrel/Error.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/modID3.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MarkedFrames.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Entries;
using test::ErrorOf;
using test::Numbered;
using test::ScopedTempFolder;
using test::TempDir;

using Strings = std::vector<std::string>;
using test::DescribedFrames;
using test::FrameIDs;
using test::MarkedFrame;
using test::MarkedSong;

MarkedFrame Text(const std::string& id, const std::string& text)
{
    return {id, test::TextBody(text)};
}
MarkedFrame Comment(const std::string& description, const std::string& text, const std::string& language = "eng")
{
    return {"COMM", test::CommentBody(language, description, text)};
}
MarkedFrame Picture(const std::string& description, const Bytes& data, const std::string& mimeType = "image/png",
                    std::uint8_t pictureType = 0)
{
    return {"APIC", test::PictureBody(mimeType, pictureType, description, data)};
}
// PCNT with a four-byte play count.
MarkedFrame PlayCount(std::uint8_t count)
{
    return {"PCNT", {0, 0, 0, count}};
}

// ---- Frame access ----

TEST(FrameAccess, NamesResolveByCatalogueOrNumber)
{
    // TSOP is an ID3v2.4 frame outside the ID3v2.3 catalogue: it keeps its
    // own id and stands for no name.
    MarkedSong song({Text("TIT2", "Title"),
                     Text("TKEY", "Key"),
                     Comment("", "plain comment"),
                     Picture("", {1, 2}),
                     {"TXXX", test::UserTextBody(test::kLatin1, "CATALOG", "catalog")},
                     Text("TSOP", "sort order")});
    const ID3Tag& tag = song.tag;
    struct Case {
        const char* name;
        Value value;
    } cases[] = {
        {"TIT2", Value("Title")},
        {"  tit2  ", Value("Title")},
        {"Tit2", Value("Title")},
        {"COMM", Value()},
        {" comm", Value()},
        {"Apic ", Value()},
        {"3", Value("plain comment")},
        {"2", Value(ByteString{1, 2})},
        {"36", Value("Title")},
        {" +36 ", Value("Title")},
        {"3.6E1", Value("Title")},
        {"36.4", Value("Title")},
        {"36.5", Value("Title")}, // halves to the even number
        {"37.5", Value("Key")},
        {"TXXX", Value()}, // only one with a description
        {"TALB", Value()},
        {"XYZW", Value()}, // unknown names are identifier 0, which no frame of a tag has
        {"", Value()},
        {"0", Value()},
        {"TSOP", Value("sort order")}, // an ID3v2.4 frame, reached by its own id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetFrameV2(c.name), c.value);
    }
    EXPECT_EQ(ErrorOf([&] { tag.GetFrameV2("1e20"); }), kOverflow);
}

TEST(FrameAccess, GetOnANewObjectIsEmpty)
{
    ID3Tag tag;
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value());
    EXPECT_EQ(tag.TempoV2(), "");
}

// What a set does shows in the update: the title frame carried over,
// rewritten or gone, a new frame appended after the others, or nothing
// written at all; the comment is carried over every time.
TEST(FrameAccess, SetChangesAddsOrMarksDeleted)
{
    struct Case {
        const char* name;
        const char* frameName;
        Value value;
        Value named;    // GetFrameV2(frameName) after the set, before the update
        Strings after;  // the frames after the update: id=text
        bool titleKept; // the title frame carried over as it was
    } cases[] = {
        {"same value keeps marks", "TIT2", Value("Title"), Value("Title"), {"TIT2=Title", "COMM=comment"}, true},
        {"other value", "tit2", Value("New"), Value("New"), {"TIT2=New", "COMM=comment"}, false},
        {"empty deletes, keeps value", "TIT2", Value(""), Value("Title"), {"COMM=comment"}, false},
        {"empty value deletes", "TIT2", Value(), Value("Title"), {"COMM=comment"}, false},
        {"new kind appends",
         "TPE1",
         Value("Artist"),
         Value("Artist"),
         {"TIT2=Title", "COMM=comment", "TPE1=Artist"},
         true},
        {"number value", "TPE1", Value(7), Value(7), {"TIT2=Title", "COMM=comment", "TPE1=7"}, true},
        {"empty where none", "TPE1", Value(""), Value(), {"TIT2=Title", "COMM=comment"}, true},
        // A record of no frame kind: the engine cannot write it.
        {"unknown name appends kind 0", "XYZW", Value("v"), Value("v"), {"TIT2=Title", "COMM=comment"}, true},
        {"COMM is left alone", "COMM", Value("x"), Value(), {"TIT2=Title", "COMM=comment"}, true},
        {"APIC is left alone", "apic", Value(""), Value(), {"TIT2=Title", "COMM=comment"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedSong song({Text("TIT2", "Title"), Comment("", "comment")});
        EXPECT_EQ(song.tag.SetFrameV2(c.frameName, c.value), 0);
        EXPECT_EQ(song.tag.GetFrameV2(c.frameName), c.named);
        ASSERT_EQ(song.Update(), 0);
        ID3Tag reread;
        ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
        Strings after;
        for (const auto& f : *reread.FramesV2()) {
            after.push_back(f->ID() + "=" + f->Text());
            if (f->ID() == "TPE1") {
                EXPECT_EQ(f->Encoding(), 0); // a new frame in ISO-8859-1
            }
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(song.Kept(0), c.titleKept);
        EXPECT_TRUE(song.Kept(1));
    }
}

TEST(FrameAccess, GetStillSeesADeletedRecord)
{
    MarkedSong song({Text("TIT2", "Title")});
    song.tag.SetFrameV2("TIT2", Value(""));
    EXPECT_EQ(song.tag.GetFrameV2("TIT2"), Value("Title"));
    song.tag.SetFrameV2("TIT2", Value("Again")); // a value takes the record back: it is written, not lost
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(FrameIDs(song.file), Strings{"TIT2"});
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("Again"));
}

// A set that counts as a change rewrites the frame; one that does not
// leaves the frame as the tag holds it. A play count reads as a number, a
// text frame without a body as the empty value.
TEST(FrameAccess, ChangedMarkComparesByKind)
{
    struct Case {
        const char* name;
        MarkedFrame stored;
        Value assigned;
        bool changed;
    } cases[] = {
        {"same text", Text("TIT2", "a"), Value("a"), false},
        {"text in other case", Text("TIT2", "a"), Value("A"), true},
        {"same number", PlayCount(5), Value(5.0), false},
        {"other number", PlayCount(5), Value(6), true},
        {"number and its text", PlayCount(5), Value("5"), true},
        {"text and its number", Text("TIT2", "5"), Value(5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedSong song({c.stored});
        song.tag.SetFrameV2(c.stored.id, c.assigned);
        EXPECT_EQ(song.tag.GetFrameV2(c.stored.id), c.assigned);
        ASSERT_EQ(song.Update(), 0);
        EXPECT_EQ(song.Kept(0), !c.changed);
        EXPECT_EQ(FrameIDs(song.file), Strings{c.stored.id});
    }

    // Bytes that a client set compare with a text by their characters.
    struct BytesCase {
        const char* name;
        Value assigned;
        const char* written; // the title after the second update
    } bytesCases[] = {
        {"bytes and the same text", Value("ab"), "ab"},
        {"bytes and other bytes", Value(ByteString{'b'}), "b"},
    };
    for (const BytesCase& c : bytesCases) {
        SCOPED_TRACE(c.name);
        MarkedSong song({});
        song.tag.SetFrameV2("TIT2", Value(ByteString{'a', 'b'}));
        ASSERT_EQ(song.Update(), 0);
        song.tag.SetFrameV2("TIT2", c.assigned);
        EXPECT_EQ(song.tag.GetFrameV2("TIT2"), c.assigned);
        ASSERT_EQ(song.Update(), 0);
        ID3Tag reread;
        ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
        EXPECT_EQ(reread.GetFrameV2("TIT2"), Value(c.written));
    }
}

// ---- MusicMatch fields ----

// MusicMatch comments are no items of the comments collection.
TEST(MusicMatch, DescriptionsThatBelongToIt)
{
    struct Case {
        const char* description;
        bool musicMatch;
    } cases[] = {
        {"MusicMatch_Tempo", true}, {"MUSICMATCH", true}, {"musicmatch_other", true},
        {"MusicMatc", false},       {"", false},          {"Music Match", false},
        {" MusicMatch", false},     {"MusicMatch", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        MarkedSong song({Comment(c.description, "text"), Comment("plain", "other")});
        EXPECT_EQ(song.tag.CommentsV2()->Count(), c.musicMatch ? 1 : 2);
    }
}

TEST(MusicMatch, PropertiesShowTheFrameListNotTheAssignedText)
{
    MarkedSong song({Comment("MusicMatch_Tempo", "120"), Comment("MUSICMATCH_MOOD", "SHOUTED"),
                     Comment("MusicMatch_Situation", "Party")});
    ID3Tag& tag = song.tag;
    EXPECT_EQ(tag.TempoV2(), "120");
    EXPECT_EQ(tag.MoodV2(), ""); // the description differs in case
    EXPECT_EQ(tag.SituationV2(), "Party");
    EXPECT_EQ(tag.PreferenceV2(), "");
    tag.TempoV2(" 90 ");
    EXPECT_EQ(tag.TempoV2(), "120");
    // The assigned text is pending: the update writes it into the frame.
    ASSERT_EQ(song.Update(), 0);
    EXPECT_FALSE(song.Kept(0));
    EXPECT_TRUE(song.Kept(1));
    EXPECT_TRUE(song.Kept(2));
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
    EXPECT_EQ(reread.TempoV2(), tag.TempoV2());
    EXPECT_NE(reread.TempoV2(), "120");
}

TEST(MusicMatch, FoldingSetsAddsAndDeletesInFieldOrder)
{
    MarkedSong song({Comment("MusicMatch_Tempo", "120"), Comment("MusicMatch_Mood", "Sad"),
                     Comment("MusicMatch_Situation", "Party")});
    ID3Tag& tag = song.tag;
    tag.TempoV2("120");     // same text: stays unchanged
    tag.MoodV2("");         // deletes
    tag.SituationV2("Car"); // changes
    tag.PreferenceV2("5");  // appended
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file),
              (Strings{"COMM:MusicMatch_Tempo", "COMM:MusicMatch_Situation", "COMM:MusicMatch_Preference"}));
    EXPECT_TRUE(song.Kept(0));
    EXPECT_FALSE(song.Kept(2));
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
    EXPECT_EQ(reread.SituationV2(), "Car");
    EXPECT_EQ(reread.PreferenceV2(), "5");
    EXPECT_EQ(reread.MoodV2(), "");

    MarkedSong fresh({});
    fresh.tag.PreferenceV2("p");
    fresh.tag.SituationV2("s");
    fresh.tag.MoodV2("");
    fresh.tag.TempoV2("t");
    ASSERT_EQ(fresh.Update(), 0);
    EXPECT_EQ(DescribedFrames(fresh.file),
              (Strings{"COMM:MusicMatch_Tempo", "COMM:MusicMatch_Situation", "COMM:MusicMatch_Preference"}));
}

// ---- Picture and comment exchange ----

// comment, picture, MusicMatch comment, comment, picture
std::vector<MarkedFrame> MixedTag()
{
    return {Comment("one", "first"), Picture("front", {1, 1}), Comment("MusicMatch_Mood", "happy"),
            Comment("two", "second"), Picture("back", {2, 2}, "image/jpeg")};
}
const Strings kMixedFrames = {"COMM:one", "APIC:front", "COMM:MusicMatch_Mood", "COMM:two", "APIC:back"};

// Which of the five frames of the mixed tag the update carried over.
std::vector<bool> KeptOfMixed(const MarkedSong& song)
{
    std::vector<bool> kept;
    for (std::size_t i = 0; i < 5; ++i)
        kept.push_back(song.Kept(i));
    return kept;
}

TEST(Exchange, CollectionsFromFramesLeaveMusicMatchOut)
{
    MarkedSong song(MixedTag());
    ID3Tag& tag = song.tag;
    const auto pictures = tag.PicturesV2();
    const auto comments = tag.CommentsV2();
    ASSERT_EQ(pictures->Count(), 2);
    ASSERT_EQ(comments->Count(), 2);
    EXPECT_EQ(pictures->Item(Value(2))->MIMEType(), "image/jpeg");
    EXPECT_EQ(pictures->Item(Value(1))->Bytes(), (ByteString{1, 1}));
    EXPECT_EQ(comments->Item(Value(2))->Comment(), "second");
    EXPECT_EQ(tag.PicturesV2(), pictures); // the same object each time

    // The second items stand for the fifth and the fourth frame.
    pictures->Item(Value(2))->Description("rear");
    comments->Item(Value(2))->Comment("edited");
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file),
              (Strings{"COMM:one", "APIC:front", "COMM:MusicMatch_Mood", "COMM:two", "APIC:rear"}));
    EXPECT_EQ(KeptOfMixed(song), (std::vector<bool>{true, true, true, false, false}));
}

TEST(Exchange, EachItemStateFoldsIntoItsRecord)
{
    TempDir dir;
    test::MakeImage(dir.file("new.png"));
    struct Case {
        const char* name;
        std::function<void(ID3Tag&)> edit;
        Strings after;          // the frames after the update
        std::vector<bool> kept; // which of the five frames it carried over
    } cases[] = {
        {"untouched: nothing is rewritten", [](ID3Tag&) {}, kMixedFrames, {true, true, true, true, true}},
        {"picture description set",
         [](ID3Tag& t) { t.PicturesV2()->Item(Value(2))->Description("rear"); },
         {"COMM:one", "APIC:front", "COMM:MusicMatch_Mood", "COMM:two", "APIC:rear"},
         {true, true, true, true, false}},
        {"picture removed",
         [](ID3Tag& t) { t.PicturesV2()->Remove(Value(1)); },
         {"COMM:one", "COMM:MusicMatch_Mood", "COMM:two", "APIC:back"},
         {true, false, true, true, true}},
        {"comment text emptied",
         [](ID3Tag& t) { t.CommentsV2()->Item(Value(1))->Comment(""); },
         {"APIC:front", "COMM:MusicMatch_Mood", "COMM:two", "APIC:back"},
         {false, true, true, true, true}},
        {"comment removed",
         [](ID3Tag& t) { t.CommentsV2()->Remove(Value(2)); },
         {"COMM:one", "APIC:front", "COMM:MusicMatch_Mood", "APIC:back"},
         {true, true, true, false, true}},
        {"all cleared",
         [](ID3Tag& t) {
             t.PicturesV2()->Clear();
             t.CommentsV2()->Clear();
         },
         {"COMM:MusicMatch_Mood"},
         {false, false, true, false, false}},
        {"empty comment and missing picture add nothing",
         [&](ID3Tag& t) {
             t.CommentsV2()->Add("");
             t.PicturesV2()->Add(dir.file("missing.png"));
         },
         kMixedFrames,
         {true, true, true, true, true}},
        {"added picture then comment are appended in that order",
         [&](ID3Tag& t) {
             t.CommentsV2()->Add("hello", "greeting");
             t.PicturesV2()->Add(dir.file("new.png"), "added");
         },
         {"COMM:one", "APIC:front", "COMM:MusicMatch_Mood", "COMM:two", "APIC:back", "APIC:added", "COMM:greeting"},
         {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedSong song(MixedTag());
        c.edit(song.tag);
        ASSERT_EQ(song.Update(), 0);
        EXPECT_EQ(DescribedFrames(song.file), c.after);
        EXPECT_EQ(KeptOfMixed(song), c.kept);
        if (c.after.size() == 7) {
            ID3Tag reread;
            ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
            const auto frames = reread.FramesV2();
            EXPECT_EQ(frames->Item(Value(6))->MIMEType(), "image/png");
            EXPECT_EQ(frames->Item(Value(6))->Data(), test::ReadFile(dir.file("new.png")));
            EXPECT_EQ(frames->Item(Value(7))->Text(), "hello");
        }
    }
}

TEST(Exchange, ChangedPictureRecordTakesTheItemsValues)
{
    TempDir dir;
    test::MakeImage(dir.file("b.gif"));
    std::vector<MarkedFrame> frames = MixedTag();
    frames[1] = Picture("front", {1, 1}, "image/png", 3);
    MarkedSong song(frames);
    ASSERT_NE(song.tag.PicturesV2()->Item(Value(1))->Change(dir.file("b.gif"), "changed"), nullptr);
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file),
              (Strings{"COMM:one", "APIC:changed", "COMM:MusicMatch_Mood", "COMM:two", "APIC:back"}));
    EXPECT_FALSE(song.Kept(1));
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(song.file), 2);
    const auto f = reread.FramesV2()->Item(Value(2));
    EXPECT_EQ(f->Data(), test::ReadFile(dir.file("b.gif")));
    EXPECT_EQ(f->MIMEType(), "image/gif");
    EXPECT_EQ(f->Description(), "changed");
    EXPECT_EQ(f->PictureType(), 3);
}

TEST(Exchange, SetCopiesAnotherCollectionAsNewItems)
{
    MarkedSong other(MixedTag());
    other.tag.CommentsV2()->Item(Value(1))->Comment("edited in other");
    MarkedSong song(MixedTag());
    ID3Tag& tag = song.tag;

    tag.CommentsV2(other.tag.CommentsV2());
    tag.PicturesV2(other.tag.PicturesV2());

    const auto comments = tag.CommentsV2();
    ASSERT_EQ(comments->Count(), 2);
    EXPECT_NE(comments, other.tag.CommentsV2());
    EXPECT_EQ(comments->Item(Value(1))->Comment(), "edited in other");
    EXPECT_EQ(tag.PicturesV2()->Item(Value(2))->Bytes(), (ByteString{2, 2}));
    EXPECT_EQ(tag.PicturesV2()->Item(Value(2))->Picture(), nullptr);

    // The frames of the former items go, the copies are appended as new
    // frames (pictures first); the MusicMatch comment stays.
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file),
              (Strings{"COMM:MusicMatch_Mood", "APIC:front", "APIC:back", "COMM:one", "COMM:two"}));
    EXPECT_EQ(KeptOfMixed(song), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(test::CommentTexts(song.file), (Strings{"edited in other", "second"}));

    // The other object is unchanged: its update rewrites its edited comment only.
    ASSERT_EQ(other.Update(), 0);
    EXPECT_EQ(DescribedFrames(other.file), kMixedFrames);
    EXPECT_EQ(KeptOfMixed(other), (std::vector<bool>{false, true, true, true, true}));
}

TEST(Exchange, SetWithAbsentCollectionRemovesAll)
{
    MarkedSong song(MixedTag());
    song.tag.PicturesV2(nullptr);
    song.tag.CommentsV2(nullptr);
    EXPECT_EQ(song.tag.PicturesV2()->Count(), 0);
    EXPECT_EQ(song.tag.CommentsV2()->Count(), 0);
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file), Strings{"COMM:MusicMatch_Mood"});
    EXPECT_TRUE(song.Kept(2));
}

TEST(Exchange, SetWithTheObjectsOwnCollectionKeepsItsItems)
{
    MarkedSong song(MixedTag());
    ID3Tag& tag = song.tag;
    const auto pictures = tag.PicturesV2();
    const auto comments = tag.CommentsV2();
    const auto firstPicture = pictures->Item(Value(1));
    tag.PicturesV2(pictures);
    tag.CommentsV2(comments);
    EXPECT_EQ(tag.PicturesV2(), pictures);
    ASSERT_EQ(pictures->Count(), 2);
    EXPECT_EQ(pictures->Item(Value(1)), firstPicture);
    EXPECT_EQ(comments->Count(), 2);
    // Nothing removed, nothing new: the update writes nothing.
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(tag.LastWriteV2(), "unchanged");
    EXPECT_EQ(KeptOfMixed(song), (std::vector<bool>{true, true, true, true, true}));
}

// ---- Files ----

class TagFile : public ::testing::Test {
protected:
    // Runs before each test, in a folder of its own. The file plain.mp3 has no trailer; the
    // trailer is joined on in memory, and audio is what Write and Tagged put into the test files.
    // Together with cover.png it makes two entries, which the folder listings further down count
    // on.
    void SetUp() override
    {
        test::Mp3Options options;
        options.seconds = 1;
        test::MakeMp3(dir.file("plain.mp3"), options);
        audio = test::Concat({test::ReadFile(dir.file("plain.mp3")), test::ID3v1Trailer("Trailer")});
        test::MakeImage(dir.file("cover.png"), 16, 16);
    }

    // Returns the full path, so a call can stand where a file name is needed. Writing to a name
    // that was used before replaces its content; the tables below reuse one name for several rows.
    std::string Write(const std::string& name, const Bytes& content)
    {
        test::WriteFile(dir.file(name), content);
        return dir.file(name);
    }
    // The audio with its trailer, under a tag that mutagen writes.
    std::string Tagged(const std::string& name, const std::string& frames, int version = 3)
    {
        // The audio is written first and the tag is then put in front of it by mutagen, a separate
        // implementation. The frames are a Python expression, in which values['cover'] stands for
        // the path given here.
        const std::string file = Write(name, audio);
        test::MutagenWriteTag(file, frames, version, {{"cover", dir.file("cover.png")}});
        return file;
    }
    // With no tag the size is 0 and the whole file is returned, so untagged files need no case of
    // their own. The tag must end inside the file: a size beyond the content would put the start
    // iterator past the end.
    static Bytes AfterTag(const std::string& file)
    {
        const Bytes content = test::ReadFile(file);
        return Bytes(content.begin() + modID3::ID3v2TagSize(file), content.end());
    }

    TempDir dir;
    Bytes audio;
};

// Four frames, one of each sort the tests edit: a title, an artist, a described comment and a
// front cover. Several expectations depend on how they are read, with the title as the first
// record and the picture as the fourth.
constexpr const char* kSmallTag = "TIT2(encoding=0, text=['Song']), TPE1(encoding=0, text=['Band']), "
                                  "COMM(encoding=0, lang='eng', desc='c1', text=['first']), "
                                  "APIC(encoding=0, mime='image/png', type=3, desc='p1', "
                                  "data=open(values['cover'], 'rb').read())";

TEST_F(TagFile, ReadCodes)
{
    const std::string tagged = Tagged("tagged.mp3", kSmallTag);
    const std::string plain = Write("untagged.mp3", audio);
    struct Case {
        const char* name;
        std::string file;
        std::int32_t code;
        std::size_t frames;
    } cases[] = {
        {"tag", tagged, 2, 4},    {"no tag", plain, 1, 0}, {"missing", dir.file("missing.mp3"), 0, 0},
        {"empty name", "", 0, 0}, {"spaces", "   ", 0, 0},
    };
    ID3Tag tag;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetID3v2Tag(c.file), c.code);
        EXPECT_EQ(tag.TagPresentV2(), c.code == 2);
        EXPECT_EQ(tag.FramesV2()->Count(), static_cast<std::int32_t>(c.frames));
        EXPECT_EQ(tag.PicturesV2()->Count(), c.code == 2 ? 1 : 0);
    }
    test::OpenToAll(dir.path());
    ASSERT_EQ(::chmod(tagged.c_str(), 0600), 0);
    const test::Outcome unreadable = test::RunUnprivileged([&] { return ID3Tag().GetID3v2Tag(tagged); });
    EXPECT_EQ(unreadable.result, 1);
    EXPECT_EQ(unreadable.error, 0);
}

TEST_F(TagFile, ReadsValuesAndKeysInFrameOrder)
{
    using test::RawFrame;
    MarkedSong song({
        Comment("one", "first"),
        Picture("front", {1, 2, 3}, "image/png", 3),
        Comment("MusicMatch_Mood", "Happy"),
        Text("TIT2", "Title"),
        Comment("", "zweiter", "deu"),
        Picture("back", {4, 5}, "image/jpeg", 4),
    });
    ID3Tag& t = song.tag;
    EXPECT_EQ(FrameIDs(song.file), (Strings{"COMM", "APIC", "COMM", "TIT2", "COMM", "APIC"}));
    EXPECT_EQ(t.FramesV2()->Item(Value(5))->Language(), "deu");
    EXPECT_EQ(t.CommentsV2()->Item(Value(2))->Language(), "deu");
    EXPECT_EQ(t.PicturesV2()->Item(Value(1))->PictureType(), 3);
    EXPECT_EQ(t.GetFrameV2("TIT2"), Value("Title"));
    EXPECT_EQ(t.GetFrameV2("3"), Value("zweiter")); // the first comment without a description
    EXPECT_EQ(t.MoodV2(), "Happy");
    ASSERT_EQ(t.PicturesV2()->Count(), 2);
    EXPECT_EQ(t.PicturesV2()->Item(Value(2))->Bytes(), (ByteString{4, 5}));
    EXPECT_EQ(t.PicturesV2()->Item(Value(2))->MIMEType(), "image/jpeg");
    ASSERT_EQ(t.CommentsV2()->Count(), 2);
    EXPECT_EQ(t.CommentsV2()->Item(Value(1))->Description(), "one");
    EXPECT_EQ(t.CommentsV2()->Item(Value(2))->Comment(), "zweiter");

    // Each item stands for its own frame: an edit rewrites that one only.
    t.CommentsV2()->Item(Value(2))->Comment("edited");
    t.PicturesV2()->Item(Value(1))->Description("cover");
    ASSERT_EQ(song.Update(), 0);
    EXPECT_EQ(DescribedFrames(song.file),
              (Strings{"COMM:one", "APIC:cover", "COMM:MusicMatch_Mood", "TIT2", "COMM", "APIC:back"}));
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(song.Kept(i), i != 1 && i != 4);
    }
    EXPECT_EQ(test::CommentTexts(song.file), (Strings{"first", "edited"}));
}

TEST_F(TagFile, IncludeMP3InfoGivesTheCodeOfGetMP3Info)
{
    // With the flag set, the returned code is no longer the 0, 1 or 2 of the tag read, so whether
    // a tag was found has to be asked of TagPresentV2. A second object supplies the expected code
    // and layer, which spares the test from naming them.
    const std::string tagged = Tagged("tagged.mp3", kSmallTag);
    for (const std::string& file : {tagged, dir.file("missing.mp3")}) {
        SCOPED_TRACE(file);
        ID3Tag tag;
        ID3Tag reference;
        EXPECT_EQ(tag.GetID3v2Tag(file, true), reference.GetMP3Info(file));
        EXPECT_EQ(tag.TagPresentV2(), file == tagged);
        EXPECT_EQ(tag.Layer(), reference.Layer());
    }
}

TEST_F(TagFile, ReadAfterEditsDropsThem)
{
    const std::string file = Tagged("tagged.mp3", kSmallTag);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    const auto heldComments = tag.CommentsV2();
    tag.SetFrameV2("TIT2", Value("Changed"));
    tag.TempoV2("99");
    tag.CommentsV2()->Add("pending");
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("Song"));
    EXPECT_EQ(tag.CommentsV2()->Count(), 1);
    EXPECT_NE(tag.CommentsV2(), heldComments); // a new collection; the old one lives on for its holder
    EXPECT_EQ(heldComments->Count(), 2);
    // No edit is pending any more, the tempo neither: the update writes nothing.
    const Bytes before = test::ReadFile(file);
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(tag.LastWriteV2(), "unchanged");
    EXPECT_EQ(test::ReadFile(file), before);
}

// The new tag replaces the old one and everything after it (the audio and
// the ID3v1 trailer) is carried over byte for byte.
TEST_F(TagFile, UpdateSplicesTheNewTagInFrontOfTheAudio)
{
    test::WriteFile(dir.file("big.bin"), Numbered(40000, 3));
    // Python repeats the image bytes 2000 times, which makes the old tag far larger than what is
    // left when this picture is removed. The shrinking can't be hidden by padding then.
    const std::string bigPicture = "APIC(encoding=0, mime='image/png', type=3, desc='big', "
                                   "data=open(values['cover'], 'rb').read() * 2000)";
    struct Case {
        const char* name;
        std::string frames; // empty: no tag
        std::function<void(ID3Tag&)> edit;
        int growth; // sign of new tag size - old tag size; 2: either way
    } cases[] = {
        {"shrinks", std::string(kSmallTag) + ", " + bigPicture, [](ID3Tag& t) { t.PicturesV2()->Remove(Value(2)); },
         -1},
        {"grows", kSmallTag, [&](ID3Tag& t) { t.PicturesV2()->Add(dir.file("big.bin"), "big"); }, 1},
        {"untagged gets a tag", "", [](ID3Tag& t) { t.SetFrameV2("TIT2", Value("New")); }, 1},
        // The engine may trim the padding that mutagen left.
        {"no change", kSmallTag, [](ID3Tag&) {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a newly written song.mp3, so the update of one row does not become
        // the input of the next.
        const std::string file = c.frames.empty() ? Write("song.mp3", audio) : Tagged("song.mp3", c.frames);
        const std::int64_t oldTagSize = modID3::ID3v2TagSize(file);
        const auto oldLength = static_cast<std::int64_t>(test::ReadFile(file).size());
        const Bytes rest = AfterTag(file);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), c.frames.empty() ? 1 : 2);
        c.edit(tag);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        const std::int64_t newTagSize = modID3::ID3v2TagSize(file);
        EXPECT_GT(newTagSize, 0);
        // The part behind the tag has the length oldLength - oldTagSize and must not change, so
        // the new length is that plus the new tag. For the untagged row the old size is 0 and the
        // file grows by exactly the new tag.
        EXPECT_EQ(static_cast<std::int64_t>(test::ReadFile(file).size()), newTagSize + oldLength - oldTagSize);
        EXPECT_EQ(AfterTag(file), rest);
        if (c.growth != 2) {
            // The two comparisons give the sign of the difference: 1 - 0 when the tag grew, 0 - 1
            // when it shrank, 0 when the size is the same.
            EXPECT_EQ((newTagSize > oldTagSize) - (newTagSize < oldTagSize), c.growth);
        }
        // The exact listing shows that the update left no working file beside the song.
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"big.bin", "cover.png", "plain.mp3", "song.mp3"}));
    }
}

TEST_F(TagFile, SecondUpdateWithoutReadWritesTheSameFile)
{
    const auto edit = [&](ID3Tag& tag) {
        tag.SetFrameV2("TPE2", Value("Orchestra"));
        tag.SetFrameV2("TPE1", Value(""));
        tag.CommentsV2()->Add("new comment", "nc");
        tag.CommentsV2()->Item(Value(1))->Comment("changed");
        tag.PicturesV2()->Add(dir.file("cover.png"), "added");
        tag.PicturesV2()->Remove(Value(1));
        tag.TempoV2("120");
    };
    const std::string once = Tagged("once.mp3", kSmallTag);
    const std::string twice = Tagged("twice.mp3", kSmallTag);
    ID3Tag first;
    ASSERT_EQ(first.GetID3v2Tag(once), 2);
    edit(first);
    ASSERT_EQ(first.UpdateID3v2Tag(once), 0);
    ID3Tag second;
    ASSERT_EQ(second.GetID3v2Tag(twice), 2);
    edit(second);
    ASSERT_EQ(second.UpdateID3v2Tag(twice), 0);
    ASSERT_EQ(second.UpdateID3v2Tag(twice), 0);
    EXPECT_EQ(test::ReadFile(twice), test::ReadFile(once));

    // The object now stands for the file as written.
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(twice), 2);
    Strings ids, rereadIds;
    for (const auto& f : *second.FramesV2())
        ids.push_back(f->ID());
    for (const auto& f : *reread.FramesV2())
        rereadIds.push_back(f->ID());
    EXPECT_EQ(ids, rereadIds);
    EXPECT_EQ(ids, FrameIDs(twice));
    ASSERT_EQ(second.PicturesV2()->Count(), 1);
    ASSERT_EQ(second.CommentsV2()->Count(), 2);
    const auto picture = second.PicturesV2()->Item(Value(1));
    const auto added = second.CommentsV2()->Item(Value(2));
    EXPECT_EQ(picture->Description(), "added");
    EXPECT_EQ(added->Description(), "nc");
    EXPECT_EQ(second.GetFrameV2("TPE1"), Value()); // its record went with its frame
    // Nothing is pending: the items are neither new nor changed, no frame is
    // left to remove, so a third update writes nothing.
    ASSERT_EQ(second.UpdateID3v2Tag(twice), 0);
    EXPECT_EQ(second.LastWriteV2(), "unchanged");
    EXPECT_EQ(test::ReadFile(twice), test::ReadFile(once));

    // An edit after the update is written by the next one, once.
    picture->Description("renamed");
    added->Comment("again");
    ASSERT_EQ(second.UpdateID3v2Tag(twice), 0);
    const nlohmann::json frames2 = test::MutagenFrames(twice)["frames"];
    EXPECT_TRUE(frames2.contains("APIC:renamed"));
    EXPECT_FALSE(frames2.contains("APIC:added"));
    EXPECT_EQ(frames2["COMM:nc"]["text"], nlohmann::json::array({"again"}));
    int pictures = 0, comments = 0;
    for (const auto& [key, f] : frames2.items()) {
        pictures += f["id"] == "APIC";
        comments += f["id"] == "COMM";
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(comments, 3); // c1, nc and the tempo
}

// Whatever fails (the file, the loading of the copy of the tag,
// a write that stops half way) the file stays as it was, nothing is left in
// either folder, and the object keeps its pending edits.
TEST_F(TagFile, UpdateOfBadInputChangesNothing)
{
    const std::string tagged = Tagged("tagged.mp3", kSmallTag);
    const auto taggedLength = static_cast<std::int64_t>(test::ReadFile(tagged).size());
    Bytes truncated = test::Concat({test::ID3v23Tag({{"TIT2", test::TextBody("Cut short")}}, 5000)});
    truncated.resize(2000);
    const std::string cut = Write("cut.mp3", truncated);
    // More frames than the frame list can count.
    const std::string crowded = Write(
        "crowded.mp3",
        test::Concat(
            {test::ID3v23Tag(std::vector<test::RawFrame>(32768, test::RawFrame{"TIT2", test::TextBody("x")})), audio}));
    ASSERT_EQ(::mkdir(dir.file("folder.mp3").c_str(), 0755), 0);
    // The edit adds this as a picture: the tag grows by some 40 kB.
    constexpr std::int64_t kPictureSize = 40000;
    test::WriteFile(dir.file("big.bin"), Numbered(kPictureSize, 3));
    test::OpenToAll(dir.path());
    struct Case {
        const char* name;
        std::string file;
        mode_t mode;            // 0: as it is
        bool unprivileged;      // run as a user without rights
        std::int64_t sizeLimit; // 0: none; else no file may grow past it
        std::int32_t error;     // thrown
        std::int32_t code;      // returned when nothing is thrown
    } cases[] = {
        {"missing file", dir.file("missing.mp3"), 0, false, 0, kFileNotFound, 0},
        {"folder", dir.file("folder.mp3"), 0, false, 0, kPathFileAccessError, 0},
        {"tag runs past the end", cut, 0, false, 0, kDeviceIOError, 0},
        {"copy cannot be loaded", crowded, 0, false, 0, 0, kOverflow},
        {"read-only file", tagged, 0444, true, 0, kPermissionDenied, 0},
        {"unreadable file", tagged, 0222, true, 0, kPermissionDenied, 0},
        {"copy cannot grow", tagged, 0, false, kPictureSize / 2, kDeviceIOError, 0},
        {"file cannot grow", tagged, 0, false, kPictureSize + taggedLength / 2, kDeviceIOError, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempFolder temp;
        test::OpenToAll(temp.path());
        const bool exists = std::filesystem::is_regular_file(c.file);
        const Bytes before = exists ? test::ReadFile(c.file) : Bytes();
        const auto entries = Entries(dir.path());
        ID3Tag tag;
        tag.GetID3v2Tag(c.file);
        tag.SetFrameV2("TIT2", Value("Not written"));
        tag.CommentsV2()->Add("pending");
        tag.PicturesV2()->Add(dir.file("big.bin"));
        const std::int32_t listed = tag.FramesV2()->Count();
        if (c.mode) {
            ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
        }

        if (c.unprivileged || c.sizeLimit) {
            const auto update = [&] { return tag.UpdateID3v2Tag(c.file); };
            const test::Outcome outcome =
                c.sizeLimit ? test::RunWithFileSizeLimit(c.sizeLimit, update) : test::RunUnprivileged(update);
            EXPECT_FALSE(outcome.crashed);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(outcome.result, c.code);
        } else {
            std::int32_t code = 0;
            EXPECT_EQ(ErrorOf([&] { code = tag.UpdateID3v2Tag(c.file); }), c.error);
            EXPECT_EQ(code, c.code);
            // The object is as before the call, ready to try again.
            EXPECT_EQ(tag.FramesV2()->Count(), listed);
            EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("Not written"));
            ASSERT_GE(tag.CommentsV2()->Count(), 1);
            EXPECT_EQ(tag.CommentsV2()->Item(Value(tag.CommentsV2()->Count()))->Comment(), "pending");
        }
        if (c.mode) {
            ASSERT_EQ(::chmod(c.file.c_str(), 0644), 0);
        }
        if (exists) {
            EXPECT_EQ(test::ReadFile(c.file), before);
        }
        EXPECT_EQ(Entries(dir.path()), entries);
        EXPECT_TRUE(temp.empty());
    }

    // A failed update leaves every edit pending: once the file is mended,
    // the next update writes them all.
    struct Retry {
        const char* name;
        std::string file;
        Bytes mended;
    } retries[] = {
        {"missing file", dir.file("missing.mp3"), audio},
        {"folder", dir.file("folder.mp3"), audio},
        {"tag runs past the end", cut,
         test::Concat({test::ID3v23Tag({{"TIT2", test::TextBody("Cut short")}}, 5000), audio})},
    };
    for (const Retry& r : retries) {
        SCOPED_TRACE(r.name);
        ID3Tag tag;
        tag.GetID3v2Tag(r.file);
        tag.SetFrameV2("TIT2", Value("Not written"));
        tag.CommentsV2()->Add("pending");
        tag.PicturesV2()->Add(dir.file("big.bin"));
        EXPECT_NE(ErrorOf([&] { tag.UpdateID3v2Tag(r.file); }), 0);
        if (std::filesystem::is_directory(r.file))
            std::filesystem::remove(r.file);
        test::WriteFile(r.file, r.mended);
        ASSERT_EQ(tag.UpdateID3v2Tag(r.file), 0);
        ID3Tag reread;
        ASSERT_EQ(reread.GetID3v2Tag(r.file), 2);
        EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("Not written"));
        EXPECT_EQ(test::CommentTexts(r.file), Strings{"pending"});
        ASSERT_EQ(reread.PicturesV2()->Count(), 1);
        EXPECT_EQ(reread.PicturesV2()->Item(Value(1))->Bytes(), test::ReadFile(dir.file("big.bin")));
    }
}

TEST_F(TagFile, UpdateLeavesNoTemporaryFile)
{
    // Set up before the update, so that temporary files land in a folder that starts empty. The
    // listing of the music folder covers the other place where something could remain.
    ScopedTempFolder temp;
    const std::string file = Tagged("tagged.mp3", kSmallTag);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.SetFrameV2("TIT2", Value("New title"));
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_TRUE(temp.empty());
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"cover.png", "plain.mp3", "tagged.mp3"}));
}

TEST_F(TagFile, UpdateKeepsPermissionsAndSymbolicLinks)
{
    const std::string file = Tagged("real.mp3", kSmallTag);
    // 0604 is a mode that a newly created file would hardly get by itself, so finding it
    // afterwards means that it was carried over. The link's target is a relative name, resolved
    // from the link's own folder.
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    ASSERT_EQ(::symlink("real.mp3", dir.file("link.mp3").c_str()), 0);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dir.file("link.mp3")), 2);
    tag.PicturesV2()->Add(dir.file("cover.png"), "second"); // grows: a new file is renamed in
    ASSERT_EQ(tag.UpdateID3v2Tag(dir.file("link.mp3")), 0);
    // A rename onto the name the caller gave would replace the link by a regular file and leave
    // real.mp3 with its old tag. The link has to be resolved first, which the last check confirms
    // by looking at the target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.mp3")));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type, which st_mode holds in the same
    // number.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_TRUE(test::MutagenFrames(file)["frames"].contains("APIC:second"));
}

// The records pair with the frames by position: a list read from another
// file is refused by the saving, and the file stays as it was.
TEST_F(TagFile, UpdateWithTheFrameListOfAnotherFileWritesNothing)
{
    ScopedTempFolder temp;
    const std::string source = Tagged("source.mp3", "TIT2(encoding=0, text=['a']), TPE1(encoding=0, text=['b'])");
    const std::string target =
        Write("target.mp3",
              test::Concat({test::ID3v23Tag({{"TPE1", test::TextBody("x")}, {"TIT2", test::TextBody("y")}}), audio}));
    const Bytes before = test::ReadFile(target);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(source), 2);
    tag.SetFrameV2("TIT2", Value("changed"));
    EXPECT_EQ(tag.UpdateID3v2Tag(target), kInvalidArgument);
    EXPECT_EQ(test::ReadFile(target), before);
    EXPECT_TRUE(temp.empty());
    // Still pending: an update of the file it was read from writes it.
    ASSERT_EQ(tag.UpdateID3v2Tag(source), 0);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(source), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("changed"));
}

// The rollback copy of the frame list shares the picture data of the read
// records: a failed update leaves the read picture in the records and the
// changed one in the item, and the next update writes the changed one.
TEST_F(TagFile, FailedUpdateKeepsTheReadPictureApartFromTheChangedOne)
{
    ScopedTempFolder temp;
    // A picture without description, so that its number reaches its record.
    std::string frames = kSmallTag;
    frames.replace(frames.find("desc='p1'"), 9, "desc=''");
    const std::string source = Tagged("source.mp3", frames);
    const std::string other =
        Write("other.mp3",
              test::Concat({test::ID3v23Tag({{"TPE1", test::TextBody("x")}, {"TIT2", test::TextBody("y")}}), audio}));
    test::MakeImage(dir.file("b.gif"));
    const Bytes read = test::ReadFile(dir.file("cover.png"));
    const Bytes changed = test::ReadFile(dir.file("b.gif"));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(source), 2);
    tag.SetFrameV2("TIT2", Value("changed"));
    const auto picture = tag.PicturesV2()->Item(Value(1));
    ASSERT_NE(picture->Change(dir.file("b.gif")), nullptr);

    // The saving refuses a list that does not pair with the file's frames.
    ASSERT_EQ(tag.UpdateID3v2Tag(other), kInvalidArgument);
    EXPECT_EQ(tag.GetFrameV2("2"), Value(read)); // the frame's picture, by its number
    EXPECT_EQ(picture->Bytes(), changed);

    ASSERT_EQ(tag.UpdateID3v2Tag(source), 0);
    EXPECT_EQ(tag.GetFrameV2("2"), Value(changed));
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(source), 2);
    ASSERT_EQ(reread.PicturesV2()->Count(), 1);
    EXPECT_EQ(reread.PicturesV2()->Item(Value(1))->Bytes(), changed);
    EXPECT_TRUE(temp.empty());
}

// A record that names no frame kind of a tag (identifier 0) makes no frame;
// the object then reads the written tag back, so that its list pairs with
// the file again.
TEST_F(TagFile, RecordsTheEngineCannotWriteLeaveTheList)
{
    const std::string file = Tagged("song.mp3", kSmallTag);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    const auto comments = tag.CommentsV2();
    tag.SetFrameV2("XYZW", Value("no such frame"));
    comments->Add("added", "after it");
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(tag.FramesV2()->Count(), reread.FramesV2()->Count());
    EXPECT_EQ(tag.GetFrameV2("XYZW"), Value());
    EXPECT_EQ(tag.CommentsV2(), comments); // the collection that the client holds
    ASSERT_EQ(comments->Count(), 2);

    comments->Item(Value(2))->Comment("edited");
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    const nlohmann::json frames = test::MutagenFrames(file)["frames"];
    EXPECT_EQ(frames["COMM:after it"]["text"], nlohmann::json::array({"edited"}));
    EXPECT_EQ(frames.size(), 5u);
}

// Offsets past 2^31 work all the way: the tag is read and replaced, and the
// audio after it (holes of a sparse file here) follows.
TEST_F(TagFile, UpdateOfAThreeGigabyteFile)
{
    const std::string file = dir.file("big.mp3");
    const Bytes tag = test::ID3v23Tag({{"TIT2", test::TextBody("Big")}}, 64);
    const Bytes head = test::ReadFile(dir.file("plain.mp3"));
    // The 64-bit type is needed before the shift, since 3 << 30 overflows a 32-bit int. The length
    // is 3221226249 bytes, well past 2147483648, where signed 32-bit offsets end.
    const std::int64_t length = (std::int64_t{3} << 30) + 777;
    const Bytes trailer = test::ID3v1Trailer("Big trailer");
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const Bytes start = test::Concat({tag, head});
        ASSERT_EQ(::pwrite(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
        // Writing at a far offset leaves a hole that reads as zeros, so the file has its full
        // length while the file system need not store the middle. The trailer is 128 bytes long
        // and ends exactly at the end of the file.
        ASSERT_EQ(::pwrite(fd, trailer.data(), trailer.size(), length - 128), 128);
        ::close(fd);
    }
    ID3Tag t;
    ASSERT_EQ(t.GetID3v2Tag(file), 2);
    EXPECT_EQ(t.GetFrameV2("TIT2"), Value("Big"));
    t.PicturesV2()->Add(dir.file("cover.png"), "front");
    ASSERT_EQ(t.UpdateID3v2Tag(file), 0);
    const std::int64_t newTagSize = modID3::ID3v2TagSize(file);
    EXPECT_GT(newTagSize, static_cast<std::int64_t>(tag.size()));
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)),
              length - static_cast<std::int64_t>(tag.size()) + newTagSize);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Just the two ends are compared, as reading three gigabytes would be slow. The audio must
    // begin right behind the new tag, and the trailer must still be the last 128 bytes: an offset
    // that wrapped around would miss at least one of them.
    Bytes audioStart(head.size()), end(128);
    EXPECT_EQ(::pread(fd, audioStart.data(), audioStart.size(), newTagSize), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(::pread(fd, end.data(), 128, std::filesystem::file_size(file) - 128), 128);
    ::close(fd);
    EXPECT_EQ(audioStart, head);
    EXPECT_EQ(end, trailer);
    EXPECT_TRUE(test::MutagenFrames(file)["frames"].contains("APIC:front"));
}

TEST_F(TagFile, MusicMatchFieldsInTheFile)
{
    const std::string file = Tagged("mm.mp3", "COMM(encoding=0, lang='eng', desc='MusicMatch_Tempo', text=['120']), "
                                              "COMM(encoding=0, lang='eng', desc='MUSICMATCH_TEMPO', text=['loud']), "
                                              "COMM(encoding=0, lang='eng', desc='MusicMatch_Bitrate', text=['192']), "
                                              "COMM(encoding=0, lang='eng', desc='MusicMatch_Mood', text=['Sad']), "
                                              "COMM(encoding=0, lang='eng', desc='plain', text=['visible'])");
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    EXPECT_EQ(tag.TempoV2(), "120");
    EXPECT_EQ(tag.MoodV2(), "Sad");
    // Five comments are in the tag and one is visible. MUSICMATCH_TEMPO and MusicMatch_Bitrate are
    // hidden by the prefix although no property shows them, so an update must keep them without
    // the client ever seeing them.
    EXPECT_EQ(tag.CommentsV2()->Count(), 1);
    tag.TempoV2("");        // deletes only the exact one
    tag.MoodV2("Happy");    // changes
    tag.SituationV2("Car"); // adds
    tag.PreferenceV2("");   // none there: nothing
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    const nlohmann::json frames = test::MutagenFrames(file)["frames"];
    EXPECT_FALSE(frames.contains("COMM:MusicMatch_Tempo"));
    EXPECT_TRUE(frames.contains("COMM:MUSICMATCH_TEMPO"));
    EXPECT_TRUE(frames.contains("COMM:MusicMatch_Bitrate"));
    EXPECT_EQ(frames["COMM:MusicMatch_Mood"]["text"], nlohmann::json::array({"Happy"}));
    EXPECT_EQ(frames["COMM:MusicMatch_Situation"]["text"], nlohmann::json::array({"Car"}));
    EXPECT_EQ(frames["COMM:plain"]["text"], nlohmann::json::array({"visible"}));
    // Five were there, the tempo went and the situation came, which makes five again.
    EXPECT_EQ(frames.size(), 5u);
    // Before an update the properties show the old records. Afterwards they show what was written:
    // no tempo any more, and the new situation.
    EXPECT_EQ(tag.TempoV2(), "");
    EXPECT_EQ(tag.SituationV2(), "Car");
}

TEST_F(TagFile, RemoveCodesAndEffects)
{
    Bytes truncated = test::ID3v23Tag({{"TIT2", test::TextBody("Cut short")}}, 5000);
    truncated.resize(2000);
    // The file of a row is chosen in a fixed order: the missing flag first, then raw bytes if
    // there are any, then frames, where an empty text means audio without a tag. The code 0 covers
    // both a removed tag and a missing file, which is why the table has a column of its own for
    // the effect.
    struct Case {
        const char* name;
        std::string frames; // empty: no tag
        bool missing;
        Bytes raw; // used when not empty
        mode_t mode;
        std::int64_t sizeLimit; // 0: none; else no file may grow past it
        std::int32_t code;
        bool removed;
    } cases[] = {
        {"tag", kSmallTag, false, {}, 0, 0, 0, true},
        {"no tag", "", false, {}, 0, 0, 1, false},
        {"missing", "", true, {}, 0, 0, 0, false},
        {"tag runs past the end", "", false, truncated, 0, 0, kDeviceIOError, false},
        {"read-only", kSmallTag, false, {}, 0444, 0, kPermissionDenied, false},
        {"unreadable: no tag to be seen", kSmallTag, false, {}, 0200, 0, 1, false},
        // Shifting the audio down in place would stop half way here.
        {"write stops half way", kSmallTag, false, {}, 0, 4096, kDeviceIOError, false},
    };
    test::OpenToAll(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir.file("missing.mp3");
        if (!c.missing)
            file = !c.raw.empty()     ? Write("song.mp3", c.raw)
                   : c.frames.empty() ? Write("song.mp3", audio)
                                      : Tagged("song.mp3", c.frames);
        const Bytes before = c.missing ? Bytes() : test::ReadFile(file);
        // Worked out while the file can still be read and only where the tag ends inside the file.
        // The cut file is left out because its tag size reaches past its end.
        const Bytes rest = c.missing || !c.raw.empty() ? Bytes() : AfterTag(file);
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        const bool present = tag.TagPresentV2();
        if (c.mode || c.sizeLimit) {
            if (c.mode) {
                ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            }
            const auto remove = [&] { return tag.RemoveID3v2Tag(file); };
            const test::Outcome outcome =
                c.sizeLimit ? test::RunWithFileSizeLimit(c.sizeLimit, remove) : test::RunUnprivileged(remove);
            EXPECT_FALSE(outcome.crashed);
            EXPECT_EQ(outcome.result, c.code);
            // Removal reports its failures by the returned code, even a refused permission or a
            // failed write, for which UpdateID3v2Tag throws.
            EXPECT_EQ(outcome.error, 0);
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        } else {
            EXPECT_EQ(tag.RemoveID3v2Tag(file), c.code);
        }
        // Removal works on the file alone. The object goes on saying that a tag is present until
        // it reads again, so a caller who needs the new state has to do that.
        EXPECT_EQ(tag.TagPresentV2(), present); // the object keeps the last read
        if (!c.missing) {
            EXPECT_EQ(test::ReadFile(file), c.removed ? rest : before);
        }
        EXPECT_EQ(Entries(dir.path()), c.missing ? (std::vector<std::string>{"cover.png", "plain.mp3"})
                                                 : (std::vector<std::string>{"cover.png", "plain.mp3", "song.mp3"}));
        // The song is deleted between the rows so that the missing row finds just the two files of
        // the fixture. Removing a name that does not exist is no error for this function.
        std::filesystem::remove(dir.file("song.mp3"));
    }
    // A folder is treated as something without a tag.
    EXPECT_EQ(ID3Tag().RemoveID3v2Tag(dir.path()), 1);
}

TEST_F(TagFile, RemoveThroughASymbolicLinkStripsItsTarget)
{
    // The object that removes the tag has read nothing before: removal needs the file name and no
    // loaded state. What must remain is measured before the call, since the tag size is no longer
    // known afterwards.
    const std::string file = Tagged("real.mp3", kSmallTag);
    const Bytes rest = AfterTag(file);
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    ASSERT_EQ(::symlink("real.mp3", dir.file("link.mp3").c_str()), 0);
    EXPECT_EQ(ID3Tag().RemoveID3v2Tag(dir.file("link.mp3")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.mp3")));
    EXPECT_EQ(test::ReadFile(file), rest);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(TagFile, DamagedTagsReadAndUpdateWithoutHarm)
{
    using test::RawFrame;
    Bytes hugeFrame = test::ID3v23Tag({{"TIT2", test::TextBody("ok")}, {"TALB", test::TextBody("x")}}, 20);
    hugeFrame[10 + 4 + 4 + 3 + 4] = 0x7F; // the second frame's size: far past the tag
    Bytes zeroFrame = test::ID3v23Tag({{"TIT2", {}}, {"TALB", test::TextBody("after")}});
    Bytes garbage = test::ID3v23Tag({}, 0);
    garbage = test::Concat({garbage, Numbered(300, 1)});
    // An ID3v2 header stores the tag size in four bytes of seven bits each. With 2 and 127 in the
    // last two, this is 2 * 128 + 127 = 383 bytes, so the tag claims the 300 bytes of noise and
    // the first 83 bytes of the audio. What counts as the rest of the file begins after those.
    garbage[9] = 0x7F; // declares the 300 bytes of noise as the tag... and more
    garbage[8] = 0x02;
    Bytes pastEnd = test::ID3v23Tag({{"TIT2", test::TextBody("Cut short")}}, 5000);
    pastEnd.resize(1000);
    struct Case {
        const char* name;
        Bytes content;
        std::int32_t updateError;
    } cases[] = {
        {"frame size past the tag", test::Concat({hugeFrame, audio}), 0},
        {"empty frame", test::Concat({zeroFrame, audio}), 0},
        {"noise as frames", test::Concat({garbage, audio}), 0},
        {"tag past the end of the file", pastEnd, kDeviceIOError},
        {"header only", test::ID3v23Tag({}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("damaged.mp3", c.content);
        ID3Tag tag;
        const std::int32_t code = tag.GetID3v2Tag(file);
        // Damaged input may count as a tag or as none, and the test accepts both. What matters is
        // that the read returns, and that it leaves the file alone.
        EXPECT_TRUE(code == 1 || code == 2) << code;
        EXPECT_EQ(test::ReadFile(file), c.content);
        (void)tag.GetFrameV2("TIT2");
        // An update writes a sound tag in front of what followed the old
        // one, or fails and leaves the file alone.
        const Bytes rest = c.updateError ? Bytes() : AfterTag(file);
        tag.SetFrameV2("TIT2", Value("Mended"));
        std::int32_t result = 0;
        EXPECT_EQ(ErrorOf([&] { result = tag.UpdateID3v2Tag(file); }), c.updateError);
        EXPECT_EQ(result, 0);
        if (c.updateError) {
            EXPECT_EQ(test::ReadFile(file), c.content);
            // The checks below need a file with a new tag in front, which a failed update doesn't
            // produce.
            continue;
        }
        EXPECT_EQ(AfterTag(file), rest);
        ID3Tag reread;
        // The old tag may have held a title, a damaged one or none. In each case the new value has
        // to be the one that is found, in a tag that can be read again.
        EXPECT_EQ(reread.GetID3v2Tag(file), 2);
        EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("Mended"));
    }
}

// ---- Combined operations ----

TEST_F(TagFile, CombinedReadStopsWhenTheTrailerCannotBeRead)
{
    const std::string tagged = Tagged("tagged.mp3", kSmallTag);
    // 200 bytes could hold the 128 bytes of a trailer, and the file is refused as too short all
    // the same.
    const std::string tiny = Write("tiny.mp3", Numbered(200, 5));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1v2Tag(tagged), 2);
    EXPECT_TRUE(tag.TagPresentV1());
    EXPECT_EQ(tag.PicturesV2()->Count(), 1);
    // The ID3v1 part is read first, and its failure ends the call with its own code. The ID3v2
    // part is then not read at all, so the object keeps the pictures and frames of the last file.
    // A mixture of two files is thus possible after an error.
    const std::int32_t missingCode = tag.GetID3v1v2Tag(dir.file("missing.mp3"));
    EXPECT_EQ(missingCode, ID3Tag().GetID3v1Tag(dir.file("missing.mp3")));
    EXPECT_NE(missingCode, 0);
    EXPECT_EQ(tag.PicturesV2()->Count(), 1); // the ID3v2 part of the last file stays
    EXPECT_EQ(tag.GetID3v1v2Tag(tiny), kFileTooShort);
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("Song"));
    EXPECT_EQ(tag.GetID3v1v2Tag(dir.file("missing.mp3"), true), ID3Tag().GetMP3Info(dir.file("missing.mp3")));
}

TEST_F(TagFile, CombinedUpdateAndRemove)
{
    const std::string tagged = Tagged("tagged.mp3", kSmallTag);
    Bytes shortFile = test::Concat({test::ID3v23Tag({{"TIT2", test::TextBody("Short")}}), Numbered(100, 1)});
    const std::string tiny = Write("tiny.mp3", shortFile);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(tiny), 2);
    tag.SetFrameV2("TIT2", Value("Not written"));
    // The trailer's update comes first and fails, so the tag isn't written although an edit is
    // pending. The comparison of the whole file shows that neither part was touched.
    EXPECT_EQ(tag.UpdateID3v1v2Tag(tiny), kFileTooShort);
    EXPECT_EQ(test::ReadFile(tiny), shortFile);

    // Reading the other file drops the edit that was refused above, so the title written below is
    // the one set after this read.
    ASSERT_EQ(tag.GetID3v1v2Tag(tagged), 2);
    tag.TitleV1("v1 title");
    tag.SetFrameV2("TIT2", Value("v2 title"));
    ASSERT_EQ(tag.UpdateID3v1v2Tag(tagged), 0);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v1v2Tag(tagged), 2);
    EXPECT_EQ(reread.TitleV1(), "v1 title");
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value("v2 title"));

    // Without a trailer the ID3v1 removal succeeds, so the ID3v2 tag goes too.
    const std::string noTrailer = Write("notrailer.mp3", test::ReadFile(dir.file("plain.mp3")));
    test::MutagenWriteTag(noTrailer, "TIT2(encoding=0, text=['x'])", 3);
    EXPECT_EQ(tag.RemoveID3v1v2Tag(noTrailer), 0);
    EXPECT_EQ(test::ReadFile(noTrailer), test::ReadFile(dir.file("plain.mp3")));
    // This file has both a tag and a trailer, and one call takes both away. The object still holds
    // the records it last wrote; the checks therefore ask the file itself.
    EXPECT_EQ(tag.RemoveID3v1v2Tag(tagged), 0);
    EXPECT_EQ(modID3::ID3v2TagSize(tagged), 0);
    EXPECT_FALSE(ID3Tag().GetID3v1Tag(tagged) == 2);
}

} // namespace
} // namespace kestrel
