// Removal of frames by id and description, owner or e-mail (RemoveFramesV2):
// what is taken goes, every other frame stays byte for byte, and a removal
// of nothing writes nothing.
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

// Frames of every kind a removal tells apart, two of a kind where a key
// picks one; "XYZW" is a kind Kestrel keeps as raw bytes.
ID3v2Builder KeyedFrames(int version)
{
    // The order matters: kRemovals names these frames by position, from 0 for TIT2 to 13 for XYZW.
    // Insert a frame in the middle and the positions after it have to be renumbered there.
    ID3v2Builder tag(version);
    tag.frame("TIT2", TextBody(kLatin1, "Title"))
        .frame("TXXX", UserTextBody(kLatin1, "a", "one"))
        .frame("TXXX", UserTextBody(kUtf16, "b", "two"))
        .frame("WXXX", UserUrlBody(kLatin1, "a", "http://a.example/"))
        .frame("PRIV", Concat({FromText("x.example"), Bytes{0}, Bytes{1, 2, 3}}))
        .frame("PRIV", Concat({FromText("y.example"), Bytes{0}, Bytes{4}}))
        .frame("UFID", UniqueFileIdentifierBody("http://musicbrainz.org", FromText("abc-123")))
        .frame("POPM", PopularimeterBody("me@example.com", 196, 7, 4))
        .frame("POPM", PopularimeterBody("you@example.com", 64))
        .frame("COMM", CommentBody(kLatin1, "eng", "", "a comment"))
        .frame("COMM", CommentBody(kLatin1, "deu", "note", "eine Notiz"))
        .frame("USLT", CommentBody(kLatin1, "eng", "verse", "la la"))
        .frame("APIC", PictureBody(kLatin1, "image/png", 3, "cover", Bytes{0x89, 'P', 'N', 'G'}))
        .frame("XYZW", Bytes{1, 2, 3, 4, 5});
    return tag;
}

// An empty key stands for a removal by id alone. The size of removed doubles as the count
// RemoveFramesV2 has to return.
struct Removal {
    const char* name;
    const char* id;
    const char* key;
    std::vector<std::size_t> removed; // positions in KeyedFrames
};

// Cases that share an id show what the key does: COMM alone takes positions 9 and 10, COMM with
// "note" only 10. The last three must match nothing; x.example, for instance, owns a PRIV frame
// but describes no comment.
const Removal kRemovals[] = {
    {"TextById", "TIT2", "", {0}},
    {"AllUserTexts", "TXXX", "", {1, 2}},
    {"UserTextByDescription", "TXXX", "b", {2}},
    {"UserLinkByDescription", "WXXX", "a", {3}},
    {"PrivateByOwner", "PRIV", "y.example", {5}},
    {"AllPrivate", "PRIV", "", {4, 5}},
    {"UniqueIdByOwner", "UFID", "http://musicbrainz.org", {6}},
    {"PopularimeterByEmail", "POPM", "me@example.com", {7}},
    {"CommentByDescription", "COMM", "note", {10}},
    {"AllComments", "COMM", "", {9, 10}},
    {"LyricsByDescription", "USLT", "verse", {11}},
    {"PictureByDescription", "APIC", "cover", {12}},
    {"RawFrame", "XYZW", "", {13}},
    {"KeyOfNoFrame", "TXXX", "c", {}},
    {"IdOfNoFrame", "TPE1", "", {}},
    {"OwnerIsNoDescription", "COMM", "x.example", {}},
};

// The parameter is the ID3v2 major version, which goes both to the tag builder and to the mutagen
// script.
class RemoveFrames : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

// Each case gets a fresh file and a fresh ID3Tag, so one removal cannot hide the effect of
// another. The result is checked twice, in the bytes written and in the frames the object holds
// after the update.
TEST_P(RemoveFrames, TakesTheFramesNamedAndKeepsTheOthersByteForByte)
{
    const ID3v2Builder tag = KeyedFrames(GetParam());
    for (const Removal& c : kRemovals) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".mp3");
        const Bytes before = Concat({tag.build(), AudioFrames(3)});
        WriteFile(path, before);
        ID3Tag object;
        ASSERT_EQ(object.GetID3v2Tag(path), 2);
        EXPECT_EQ(object.RemoveFramesV2(c.id, c.key), static_cast<std::int32_t>(c.removed.size()));
        ASSERT_EQ(object.UpdateID3v2Tag(path), 0);
        const Bytes after = ReadFile(path);
        if (c.removed.empty()) {
            EXPECT_EQ(after, before); // nothing to remove: nothing written
            continue;
        }
        // The frames that stay, in their order and with their bytes.
        Bytes kept;
        // The expected bytes come from the builder's own frames, not from the library, so a frame
        // that was re-encoded on the way shows up as a difference.
        for (std::size_t i = 0; i < tag.frames().size(); ++i)
            if (std::find(c.removed.begin(), c.removed.end(), i) == c.removed.end())
                kept.insert(kept.end(), tag.frames()[i].begin(), tag.frames()[i].end());
        // An ID3v2 header takes 10 bytes and the frames follow it. The file may be longer, as
        // audio comes after them, but it must be long enough for the range taken next.
        ASSERT_GE(after.size(), 10 + kept.size());
        EXPECT_EQ(Hex(Bytes(after.begin() + 10, after.begin() + 10 + static_cast<std::ptrdiff_t>(kept.size()))),
                  Hex(kept));
        // Removing frames must not convert the tag to another version.
        EXPECT_EQ(object.TagVersionV2(), GetParam());
        // The key is compared only within the id: after WXXX with "a" is removed, the TXXX frame
        // described as "a" may stay. With an empty key no frame of that id may be left.
        for (const auto& frame : *object.FramesV2())
            EXPECT_FALSE(frame->ID() == c.id && (std::string(c.key).empty() || frame->Description() == c.key ||
                                                 frame->Owner() == c.key || frame->Email() == c.key))
                << frame->ID();
    }
}

// The test names end in ID3v2_3 or ID3v2_4.
INSTANTIATE_TEST_SUITE_P(Versions, RemoveFrames, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// Pictures and comments leave their collections at once; what a client
// added since the read goes too, and a second removal finds nothing.
TEST(RemoveFramesPending, TakesCollectionItemsAndNewRecords)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({KeyedFrames(3).build(), AudioFrames(3)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.CommentsV2()->Add("new", "note", "fra");
    EXPECT_EQ(tag.SetUserTextV2("added", "value"), 0);
    // The description alone decides: the comment read from the file is "deu", the added one "fra",
    // and both go.
    EXPECT_EQ(tag.RemoveFramesV2("COMM", "note"), 2); // the frame and the new item
    EXPECT_EQ(tag.RemoveFramesV2("COMM", "note"), 0);
    // What is left is the English comment with the empty description.
    EXPECT_EQ(tag.CommentsV2()->Count(), 1);
    EXPECT_EQ(tag.RemoveFramesV2("APIC"), 1);
    EXPECT_EQ(tag.PicturesV2()->Count(), 0);
    // This text was set after the read and never saved, yet it counts as one removed frame.
    EXPECT_EQ(tag.RemoveFramesV2("TXXX", "added"), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    // mutagen reads the saved file back, so the outcome does not rest on the library's own parser.
    const json dump = MutagenListing(path);
    std::vector<std::string> ids;
    // Each frame becomes "id:description", and one without a description becomes "id:", which is
    // also how the comment with an empty description appears.
    for (const json& f : dump["frames"])
        ids.push_back(f["id"].get<std::string>() + ":" + f.value("desc", ""));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "COMM:note"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "COMM:"), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "APIC:cover"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "TXXX:added"), 0);
    // The other user text proves that the key "added" did not take every TXXX frame.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "TXXX:a"), 1);
}

// An ID3v2.2 tag's frames go by their own ids and by their ID3v2.3 forms.
TEST(RemoveFramesV22, TakesThreeCharacterIdsAndTheirLaterForms)
{
    // The tag is built with three-character ids, and the removals use both spellings: TXXX finds a
    // TXX frame, while TT2 is named as it stands in the file.
    TempDir dir;
    const std::string path = dir.file("v22.mp3");
    ID3v2Builder tag(2);
    tag.frame("TT2", TextBody(kLatin1, "Title"))
        .frame("TXX", UserTextBody(kLatin1, "a", "one"))
        .frame("TXX", UserTextBody(kLatin1, "b", "two"))
        .frame("TP1", TextBody(kLatin1, "Artist"));
    WriteFile(path, Concat({tag.build(), AudioFrames(3)}));
    ID3Tag object;
    ASSERT_EQ(object.GetID3v2Tag(path), 2);
    EXPECT_EQ(object.RemoveFramesV2("TXXX", "b"), 1);
    EXPECT_EQ(object.RemoveFramesV2("TT2"), 1);
    // TT2 and TIT2 name the same frame, so a second removal under the later id must count nothing.
    EXPECT_EQ(object.RemoveFramesV2("TIT2"), 0); // already marked
    ASSERT_EQ(object.UpdateID3v2Tag(path), 0);
    std::vector<std::string> left;
    for (const auto& frame : *object.FramesV2())
        left.push_back(frame->ID() + ":" + frame->Description());
    // After the update the two remaining frames go by their four-character ids, in their old
    // order.
    EXPECT_EQ(left, (std::vector<std::string>{"TXXX:a", "TPE1:"}));
}

// What mutagen wrote, in both versions (2.4 with its own ids): the removed
// frames are gone for mutagen, the others read as before.
const char* const kMutagenFrames = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=1, text=['Title']))
t.add(m.TDRC(encoding=1, text=['2026-05-01']) if v == 4 else m.TYER(encoding=1, text=['2026']))
t.add(m.TSOP(encoding=1, text=['Sort, The']))
t.add(m.PRIV(owner='x.example', data=b'\x01\x02'))
t.add(m.PRIV(owner='y.example', data=b'\x03'))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'abc'))
t.add(m.POPM(email='me@example.com', rating=196, count=3))
t.add(m.TXXX(encoding=1, desc='keep', text=['k']))
t.save(path, v2_version=v)
)";

// The expectation is mutagen's listing from before the removal with the removed frames filtered
// out, so every field mutagen lists for the others must be unchanged.
TEST_P(RemoveFrames, RemovesFromWhatMutagenWrote)
{
    // The script writes the date as TDRC for version 4 and as TYER for version 3.
    const std::string year = GetParam() == 4 ? "TDRC" : "TYER";
    const std::string path = MutagenTaggedFile(dir, kMutagenFrames, {std::to_string(GetParam())});
    const json before = MutagenListing(path);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.RemoveFramesV2(year), 1);
    EXPECT_EQ(tag.RemoveFramesV2("TSOP"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("PRIV", "x.example"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("POPM", "me@example.com"), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    const json after = MutagenListing(path);
    json expected = json::array();
    for (const json& f : before["frames"]) {
        const std::string id = f["id"];
        // PRIV is filtered by owner because y.example must stay, whereas the script adds only one
        // POPM, so its id is enough. Of the eight frames added, TIT2, one PRIV, UFID and TXXX
        // remain.
        if (id != year && id != "TSOP" && !(id == "PRIV" && f["owner"] == "x.example") && id != "POPM")
            expected.push_back(f);
    }
    EXPECT_EQ(after["version"], GetParam());
    EXPECT_EQ(after["frames"], expected);
}

} // namespace
} // namespace kestrel::test
