// The members that reach the whole tag (the frame listing, user frames,
// lyrics, picture types, comment languages, the tag version) through the
// automation layer: by name and by dispatch id, with the results the C++
// members give.
#include <kestrel/Automation.h>
#include <kestrel/kestrel.h>

#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using automation::CallKind;
using automation::MemberInfo;
using automation::ObjectRef;
using automation::Variant;
using test::TempDir;
using test::WriteFile;

// The kind is used twice for a call by id: to find the member in the class description and to tell
// Invoke what to do with it.
constexpr CallKind kMethod = CallKind::Method;
constexpr CallKind kGet = CallKind::PropertyGet;
constexpr CallKind kLet = CallKind::PropertyLet;

// The kind is part of the search because one name can stand for two members: PictureType and
// UpdateVersionV2 each have a get and a let. A missing member is recorded as a failure and gives
// -1; the test itself runs on.
automation::DispId DispIdOf(const ObjectRef& object, const std::string& name, CallKind kind)
{
    for (const MemberInfo& m : object->Class().iface.members)
        if (m.name == name && m.kind == kind)
            return m.dispId;
    ADD_FAILURE() << "no member " << name;
    return -1;
}

// A call by name and the same call by dispatch id give the same result.
Variant Both(const ObjectRef& object, const std::string& name, CallKind kind, std::vector<Variant> args = {})
{
    // The member runs twice, so this suits reads, not setters; the tests call those directly, by
    // name or by id. Any kind but a get goes through Call, and a get by name passes no arguments.
    const Variant byName = kind == kGet ? object->Get(name) : object->Call(name, args);
    const Variant byId = object->Invoke(DispIdOf(object, name, kind), kind, args);
    // The two results are compared by their descriptions; the one returned is that of the call by
    // name.
    EXPECT_EQ(byName.Describe(), byId.Describe()) << name;
    return byName;
}

// Writes an ID3v2.3 tag with three frames followed by audio. The order matters: the tests fetch
// TIT2, TXXX and APIC as items 1, 2 and 3. The picture has type 3, which the picture test changes
// later.
std::string TaggedFile(const TempDir& dir)
{
    using namespace test;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({ID3v2Builder(3)
                                .frame("TIT2", TextBody(kUtf16, "Title Ж"))
                                .frame("TXXX", UserTextBody(kLatin1, "REPLAYGAIN_TRACK_GAIN", "-6.5 dB"))
                                .frame("APIC", PictureBody(kLatin1, "image/png", 3, "Front", {1, 2, 3}))
                                .padding(64)
                                .build(),
                            AudioFrames(2)}));
    return path;
}

TEST(AutomationWholeTag, FrameListingByNameAndDispatchId)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v2Tag", {path});
    const ObjectRef frames = Both(tag, "FramesV2", kGet).ToObject();
    ASSERT_TRUE(frames);
    // The 64 bytes of padding after the frames do not count as a frame.
    EXPECT_EQ(Both(frames, "Count", kGet), Variant(3));
    const ObjectRef first = Both(frames, "Item", kMethod, {1}).ToObject();
    EXPECT_EQ(Both(first, "ID", kGet), Variant("TIT2"));
    // 1 is the encoding byte of UTF-16 text, which the title needs for its Cyrillic letter.
    EXPECT_EQ(Both(first, "Encoding", kGet), Variant(1));
    EXPECT_EQ(Both(first, "Text", kGet), Variant("Title Ж"));
    EXPECT_EQ(Both(first, "TextCount", kGet), Variant(1));
    EXPECT_EQ(Both(first, "TextItem", kMethod, {1}), Variant("Title Ж"));
    EXPECT_EQ(Both(first, "Parsed", kGet), Variant(true));
    const ObjectRef user = frames->Call("Item", {2}).ToObject();
    EXPECT_EQ(Both(user, "Description", kGet), Variant("REPLAYGAIN_TRACK_GAIN"));
    const ObjectRef picture = frames->Call("Item", {3}).ToObject();
    EXPECT_EQ(Both(picture, "PictureType", kGet), Variant(3));
    EXPECT_EQ(Both(picture, "MIMEType", kGet), Variant("image/png"));
    EXPECT_EQ(Both(picture, "Data", kGet), Variant(ByteString{1, 2, 3}));
    // Size has to be the length of the frame's body, not of the picture data alone, which is only
    // three bytes here.
    EXPECT_EQ(Both(picture, "Size", kGet).ToLong(),
              static_cast<std::int32_t>(Both(picture, "Body", kGet).ToBytes().size()));
    // These members belong to other kinds of frame. No value is expected of them on a picture;
    // both ways of calling only have to work and agree.
    for (const char* name : {"Language", "URL", "Owner", "Email", "Rating", "Counter"})
        Both(picture, name, kGet);
    std::vector<std::string> ids;
    // NewEnum is called again on every pass, so each enumerator is fresh and hands out the first
    // frame; the size check is what ends the loop, after three passes.
    for (Variant item; frames->NewEnum()->Next(item) && ids.size() < 3;)
        ids.push_back(item.ToObject()->Get("ID").ToText());
    // Here a single enumerator is kept, so Next moves through the frames and returns false after
    // the last one. The list is cleared first to hold this walk alone.
    const std::shared_ptr<automation::Enumerator> walk = frames->NewEnum();
    ids.clear();
    for (Variant item; walk->Next(item);)
        ids.push_back(item.ToObject()->Get("ID").ToText());
    EXPECT_EQ(ids, (std::vector<std::string>{"TIT2", "TXXX", "APIC"}));
}

TEST(AutomationWholeTag, UserFramesAndLyricsByNameAndDispatchId)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v2Tag", {path});
    EXPECT_EQ(Both(tag, "GetUserTextV2", kMethod, {"REPLAYGAIN_TRACK_GAIN"}), Variant("-6.5 dB"));
    // The file already has this description with "-6.5 dB", so the call replaces a value; the next
    // one, by dispatch id, adds a new description.
    EXPECT_EQ(tag->Call("SetUserTextV2", {"REPLAYGAIN_TRACK_GAIN", "-1 dB"}), Variant(0));
    EXPECT_EQ(tag->Invoke(DispIdOf(tag, "SetUserTextV2", kMethod), kMethod, {"Added", "yes"}), Variant(0));
    EXPECT_EQ(tag->Call("SetUserURLV2", {"home", "http://a.example/"}), Variant(0));
    EXPECT_EQ(tag->Invoke(DispIdOf(tag, "SetUserURLV2", kMethod), kMethod, {"shop", "http://b.example/"}), Variant(0));
    EXPECT_EQ(Both(tag, "GetUserURLV2", kMethod, {"home"}), Variant("http://a.example/"));
    EXPECT_EQ(tag->Call("SetLyricsV2", {"Words"}), Variant(0)); // description and language optional
    EXPECT_EQ(tag->Invoke(DispIdOf(tag, "SetLyricsV2", kMethod), kMethod, {"Mots", "v", "fra"}), Variant(0));
    // Without arguments the lyrics with an empty description are found, not the ones stored under
    // "v" and "fra".
    EXPECT_EQ(Both(tag, "GetLyricsV2", kMethod), Variant("Words"));
    EXPECT_EQ(Both(tag, "GetLyricsV2", kMethod, {"v", "fra"}), Variant("Mots"));
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));

    // A separate C++ object reads the file, so the values must have gone through the update and
    // not just sit in the first object.
    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    EXPECT_EQ(back.GetUserTextV2("REPLAYGAIN_TRACK_GAIN"), "-1 dB");
    EXPECT_EQ(back.GetUserTextV2("Added"), "yes");
    EXPECT_EQ(back.GetUserURLV2("shop"), "http://b.example/");
    // Lyrics set without a language are found under "XXX".
    EXPECT_EQ(back.GetLyricsV2("", "XXX"), "Words");
    EXPECT_EQ(back.GetLyricsV2("v", "fra"), "Mots");
}

// Ratings, play counts and synced lyrics (as LRC text) through the
// automation layer, read back by the C++ members.
TEST(AutomationWholeTag, RatingsAndSyncedLyricsByNameAndDispatchId)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v2Tag", {path});
    // A tag without a rating gives 0, not an error.
    EXPECT_EQ(Both(tag, "GetRatingV2", kMethod), Variant(0));
    EXPECT_EQ(tag->Call("SetRatingV2", {kDefaultRatingEmail, 196, 12.0}), Variant(0));
    // A rating is a single byte, so 256 is one too many. The refusal comes back as the result 5,
    // not as an exception, and the rating of 196 set before must still be there below.
    EXPECT_EQ(tag->Call("SetRatingV2", {"a@example.org", 256}), Variant(5));
    // Counts cross this layer as floating-point values, here and in the reads below.
    EXPECT_EQ(tag->Invoke(DispIdOf(tag, "SetPlayCountV2", kMethod), kMethod, {Variant(7.0)}), Variant(0));
    EXPECT_EQ(Both(tag, "GetRatingV2", kMethod), Variant(196));
    EXPECT_EQ(Both(tag, "GetRatingCountV2", kMethod), Variant(12.0));
    EXPECT_EQ(Both(tag, "GetPlayCountV2", kMethod), Variant(7.0));

    EXPECT_EQ(Both(tag, "GetSyncedLyricsLRCV2", kMethod), Variant(""));
    EXPECT_EQ(tag->Call("SetSyncedLyricsLRCV2", {"[00:01.50]One\n[00:02.00]Two\n"}), Variant(0));
    EXPECT_EQ(tag->Invoke(DispIdOf(tag, "SetSyncedLyricsLRCV2", kMethod), kMethod, {"[00:00.10]Un\n", "fr", "fra"}),
              Variant(0));
    // The time stamp is good, but the byte E9 followed by a line break is not UTF-8. The call
    // returns 5, and the last check of this test makes sure that nothing was stored under "bad".
    EXPECT_EQ(tag->Call("SetSyncedLyricsLRCV2", {"[00:01.00]caf\xe9\n", "bad"}), Variant(5));
    // The two sets of lyrics stay apart by description and language: the first is found with
    // neither given, the second by "fr" and "fra".
    EXPECT_EQ(Both(tag, "GetSyncedLyricsLRCV2", kMethod), Variant("[00:01.50]One\n[00:02.00]Two\n"));
    EXPECT_EQ(Both(tag, "GetSyncedLyricsLRCV2", kMethod, {"fr", "fra"}), Variant("[00:00.10]Un\n"));
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));

    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    EXPECT_EQ(back.GetRatingV2(), 196);
    EXPECT_EQ(back.GetRatingCountV2(), 12);
    EXPECT_EQ(back.GetPlayCountV2(), 7);
    ASSERT_TRUE(back.GetSyncedLyricsV2("", "XXX").has_value());
    EXPECT_EQ(back.GetSyncedLyricsV2("", "XXX")->lines.size(), 2u);
    // Times are in milliseconds: [00:00.10] is ten hundredths of a second, so 100.
    EXPECT_EQ(back.GetSyncedLyricsV2("fr", "fra")->lines.at(0).time, 100u);
    EXPECT_FALSE(back.GetSyncedLyricsV2("bad").has_value());
}

TEST(AutomationWholeTag, PictureTypeAndCommentLanguageByNameAndDispatchId)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const std::string image = dir.file("back.png");
    WriteFile(image, test::ReadFile(path)); // any bytes: the picture needs data only
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v2Tag", {path});
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    const ObjectRef loaded = pictures->Call("Item", {1}).ToObject();
    EXPECT_EQ(Both(loaded, "PictureType", kGet), Variant(std::uint8_t{3}));
    // The id is looked up with the let kind, as the get of the same name is a different member.
    loaded->Invoke(DispIdOf(loaded, "PictureType", kLet), kLet, {Variant(6)});
    EXPECT_EQ(loaded->Get("PictureType"), Variant(std::uint8_t{6}));
    try {
        // Unlike the rating setter, this one throws. The failure line is reached only if it does
        // not, and the type must stay 6, which the read from the file confirms at the end.
        loaded->Let("PictureType", 256);
        ADD_FAILURE() << "256 is no picture type";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kOverflow);
    }
    const ObjectRef added = pictures->Call("Add", {image, "Back", 4}).ToObject();
    EXPECT_EQ(added->Get("PictureType"), Variant(std::uint8_t{4}));
    // With the file name alone, the picture type is 0.
    EXPECT_EQ(pictures->Call("Add", {image}).ToObject()->Get("PictureType"), Variant(std::uint8_t{0}));

    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    // Add returns the comment's text here and not an object, unlike Add on the pictures, so the
    // comment is then fetched by its index.
    EXPECT_EQ(comments->Call("Add", {"Hallo", "Gruß", "deu"}), Variant("Hallo"));
    const ObjectRef comment = comments->Call("Item", {1}).ToObject();
    EXPECT_EQ(Both(comment, "Language", kGet), Variant("deu"));
    // Changes the language of the existing comment; the file must later hold "ger" and not the
    // "deu" it was added with.
    comment->Invoke(DispIdOf(comment, "Language", kLet), kLet, {"ger"});
    EXPECT_EQ(comment->Get("Language"), Variant("ger"));
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));

    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    // One picture came from the file and two were added, in that order: item 1 is the loaded one
    // with its new type 6, item 2 the one added with type 4.
    ASSERT_EQ(back.PicturesV2()->Count(), 3);
    EXPECT_EQ(back.PicturesV2()->Item(Value(1))->PictureType(), 6);
    EXPECT_EQ(back.PicturesV2()->Item(Value(2))->PictureType(), 4);
    EXPECT_EQ(back.CommentsV2()->Item(Value(1))->Language(), "ger");
}

TEST(AutomationWholeTag, TagVersionByNameAndDispatchId)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    // Before any tag is read the version is 0.
    EXPECT_EQ(Both(tag, "TagVersionV2", kGet), Variant(0));
    tag->Call("GetID3v2Tag", {path});
    EXPECT_EQ(Both(tag, "TagVersionV2", kGet), Variant(3));
    EXPECT_EQ(Both(tag, "UpdateVersionV2", kGet), Variant(0));
    // The text "4" is converted: the property reads back as the number 4.
    tag->Invoke(DispIdOf(tag, "UpdateVersionV2", kLet), kLet, {"4"});
    EXPECT_EQ(tag->Get("UpdateVersionV2"), Variant(4));
    try {
        // Version 2 is refused with an exception when it is set, before any file is written.
        tag->Let("UpdateVersionV2", 2);
        ADD_FAILURE() << "2 is no version an update writes";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kInvalidArgument);
    }
    tag->Let("UpdateVersionV2", 4);
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));
    // The object reports the version just written without reading the file again; before the
    // update it was 3.
    EXPECT_EQ(tag->Get("TagVersionV2"), Variant(4));
    // Empty, since all three frames could be carried from version 3 to version 4.
    EXPECT_EQ(Both(tag, "DroppedFramesV2", kGet), Variant(""));
}

TEST(AutomationWholeTag, FramesOutsideTheCatalogueByTheirIds)
{
    TempDir dir;
    const std::string path = TaggedFile(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v2Tag", {path});
    EXPECT_EQ(tag->Call("SetFrameV2", {"TSOP", "Artist, The"}), Variant(0));
    // The dispatch ids 2 and 1 are written out in this test instead of being looked up by name, so
    // it fails if the set and get members are ever renumbered. Callers that hold on to such ids
    // would break in the same way.
    EXPECT_EQ(tag->Invoke(2, kMethod, {"TMOO", "Calm"}), Variant(0));
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));
    // A new object reads the file, so the values cannot come from the memory of the first.
    const ObjectRef back = CreateObject("Kestrel.ID3Tag");
    back->Call("GetID3v2Tag", {path});
    EXPECT_EQ(back->Call("GetFrameV2", {"TSOP"}), Variant("Artist, The"));
    // The frame was stored as "TMOO" and is asked for as "tmoo": the case of the id does not
    // matter when reading.
    EXPECT_EQ(back->Invoke(1, kMethod, {"tmoo"}), Variant("Calm"));
}

} // namespace
} // namespace kestrel
