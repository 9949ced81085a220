// Frames added as whole bodies (AddFrameV2): PRIV, UFID and POPM arrive as
// they were given, in the tag's version, every other frame stays byte for
// byte, and an id or a body that is not one of them writes nothing.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Joins the owner, a single zero byte that ends it, and the data, which runs to the end of the
// body without a length. An empty owner with no data therefore gives a body of one zero byte,
// which AddedFrames expects to be accepted, while a body of no bytes at all is among the refusals.
Bytes PrivateBody(const std::string& owner, const Bytes& data)
{
    return Concat({FromText(owner), Bytes{0}, data});
}

// One body to add and what an independent reader must make of it. Only the fields named in
// `mutagen` are compared, so the POPM without a counter simply leaves `count` out.
struct Added {
    const char* id;
    Bytes body;
    json mutagen; // the fields mutagen reads back
};

// The order is part of the contract: the frames are expected in the file in this order, after
// those already there. The cases reach the edges, with an empty owner and empty data, a rating
// without a counter, and a counter of 1ULL << 40, which needs 41 bits and so six bytes.
std::vector<Added> AddedFrames()
{
    return {
        {"PRIV", PrivateBody("x.example", {0, 1, 0xFF, 0xE0}), {{"owner", "x.example"}, {"data", "0001ffe0"}}},
        {"PRIV", PrivateBody("", {}), {{"owner", ""}, {"data", ""}}},
        {"UFID",
         UniqueFileIdentifierBody("http://musicbrainz.org", FromText("id-1")),
         {{"owner", "http://musicbrainz.org"}, {"data", Hex(FromText("id-1"))}}},
        {"POPM",
         PopularimeterBody("me@example.com", 196, 7, 4),
         {{"email", "me@example.com"}, {"rating", 196}, {"count", 7}}},
        {"POPM", PopularimeterBody("you@example.com", 1), {{"email", "you@example.com"}, {"rating", 1}}},
        {"POPM",
         PopularimeterBody("big@example.com", 255, 1ULL << 40, 6),
         {{"email", "big@example.com"}, {"rating", 255}, {"count", 1ULL << 40}}},
    };
}

void AddAll(ID3Tag& tag)
{
    // A failed ASSERT leaves this helper only, so the calling test goes on and its later
    // comparisons fail as well.
    for (const Added& added : AddedFrames())
        ASSERT_EQ(tag.AddFrameV2(added.id, added.body), 0) << added.id;
}

// The mutagen fields of the frames that follow `count` others.
void ExpectAddedAsMutagenReadsThem(const json& frames, std::size_t count)
{
    const std::vector<Added> added = AddedFrames();
    // The exact count comes first because the loop indexes from `count` on. It also shows that no
    // frame beyond the added ones was written.
    ASSERT_EQ(frames.size(), count + added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        const json& frame = frames[count + i];
        EXPECT_EQ(frame["id"], added[i].id);
        for (const auto& [field, value] : added[i].mutagen.items())
            EXPECT_EQ(frame[field], value) << added[i].id << " " << field;
    }
}

// The parameter is the major ID3v2 version, 3 or 4. Each test gets a fixture of its own and with
// it a new temporary directory, so both versions can use the same file name.
class AddFrames : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(AddFrames, WritesTheBodiesAfterTheFramesOfTheTag)
{
    // The tag already holds a PRIV of x.example with other data. The added PRIV of that owner must
    // still be taken, since a PRIV is refused only when the same body is there already.
    ID3v2Builder tag(GetParam());
    tag.frame("TIT2", TextBody(kLatin1, "Title"))
        .frame("PRIV", PrivateBody("x.example", {9}))
        .frame("XYZW", Bytes{1, 2, 3})
        .padding(16);
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({tag.build(), AudioFrames(3)}));
    ID3Tag object;
    ASSERT_EQ(object.GetID3v2Tag(path), 2);
    AddAll(object);
    ASSERT_EQ(object.UpdateID3v2Tag(path), 0);

    // The expected bytes are the builder's own frames followed by the added ones. XYZW, which the
    // library does not parse into fields, is thereby checked byte for byte too.
    Bytes expected;
    for (const Bytes& frame : tag.frames())
        expected.insert(expected.end(), frame.begin(), frame.end());
    for (const Added& added : AddedFrames()) {
        const Bytes frame = FrameBytes(GetParam(), added.id, 0, added.body);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    const Bytes after = ReadFile(path);
    // The ten bytes are the tag header, whose byte 3 is the major version. The size is checked
    // before the range is formed so that the iterators stay inside the file; whatever follows the
    // frames is not compared.
    ASSERT_GE(after.size(), 10 + expected.size());
    EXPECT_EQ(after[3], GetParam());
    EXPECT_EQ(Hex(Bytes(after.begin() + 10, after.begin() + 10 + static_cast<std::ptrdiff_t>(expected.size()))),
              Hex(expected));
    const json listing = MutagenListing(path);
    EXPECT_EQ(listing["version"], GetParam());
    ExpectAddedAsMutagenReadsThem(listing["frames"], 2); // mutagen keeps XYZW apart, as unknown
    EXPECT_EQ(listing["unknown"], json::array({"XYZW"}));
    // The object stands for the file as written: the frames are listed.
    EXPECT_EQ(object.FramesV2()->Count(), static_cast<std::int32_t>(3 + AddedFrames().size()));
}

// Takes the path and the version. The title is UTF-8 (3) only in version 4, because ID3v2.3 has no
// such encoding, and UTF-16 (1) otherwise. The POPM uses an email that AddedFrames uses too, which
// is what makes the removal in the test necessary.
const char* const kMutagenFrames = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=3 if v == 4 else 1, text=['Title']))
t.add(m.TSOP(encoding=1, text=['Sort, The']))
t.add(m.PRIV(owner='y.example', data=b'\x03'))
t.add(m.UFID(owner='http://other.example', data=b'abc'))
t.add(m.POPM(email='me@example.com', rating=196, count=3))
t.save(path, v2_version=v)
)";

// Mutagen's frames stay as mutagen reads them, and a frame of an owner the
// tag holds already may be added beside it once the old one is removed.
TEST_P(AddFrames, AddsToWhatMutagenWrote)
{
    const std::string path = MutagenTaggedFile(dir, kMutagenFrames, {std::to_string(GetParam())});
    json before = MutagenListing(path)["frames"];
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // Must come before AddAll: the POPM of this email would otherwise be refused with
    // kInvalidArgument. The result is the number of frames removed.
    EXPECT_EQ(tag.RemoveFramesV2("POPM", "me@example.com"), 1);
    AddAll(tag);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json after = MutagenListing(path);
    EXPECT_EQ(after["version"], GetParam());
    // Mutagen writes its frames in an order of its own.
    before.erase(std::find_if(before.begin(), before.end(), [](const json& f) { return f["id"] == "POPM"; }));
    // The kept frames are compared by position, so they must stay in front and in their order,
    // with the added ones behind them.
    ASSERT_GE(after["frames"].size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after["frames"][i], before[i]);
    ExpectAddedAsMutagenReadsThem(after["frames"], before.size());
}

INSTANTIATE_TEST_SUITE_P(Versions, AddFrames, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// The name goes into the file name as well as the trace, so it has to be unique and free of
// characters a path cannot hold.
struct Refusal {
    const char* name;
    const char* id;
    Bytes body;
};

// The counter cases surround what AddedFrames shows to be accepted: 7 in four bytes is taken, 7 in
// three bytes is too short, and 7 in five bytes starts with a needless zero. Nine bytes of 0xFF
// exceed a 64-bit number.
const Refusal kRefusals[] = {
    {"TextFrame", "TIT2", TextBody(kLatin1, "Title")},
    {"Picture", "APIC", PictureBody(kLatin1, "image/png", 3, "", Bytes{1})},
    {"ThreeCharacterId", "PRV", PrivateBody("x.example", {1})},
    {"LowerCaseId", "priv", PrivateBody("x.example", {1})},
    {"EmptyId", "", PrivateBody("x.example", {1})},
    {"RawKind", "XYZW", Bytes{1, 2}},
    {"OwnerWithoutTerminator", "PRIV", FromText("x.example")},
    {"EmptyBody", "PRIV", {}},
    {"IdentifierWithoutOwner", "UFID", UniqueFileIdentifierBody("", FromText("abc"))},
    {"IdentifierOf65Bytes", "UFID", UniqueFileIdentifierBody("o", Bytes(65, 'a'))},
    {"EmailWithoutRating", "POPM", Concat({FromText("me@example.com"), Bytes{0}})},
    {"CounterOf3Bytes", "POPM", PopularimeterBody("me@example.com", 1, 7, 3)},
    {"CounterWithLeadingZero", "POPM", PopularimeterBody("me@example.com", 1, 7, 5)},
    {"CounterOf9Bytes", "POPM", Concat({PopularimeterBody("me@example.com", 1), Bytes(9, 0xFF)})},
};

TEST(AddFramesRefused, GivesInvalidArgumentAndWritesNothing)
{
    TempDir dir;
    for (const int version : {3, 4}) {
        for (const Refusal& c : kRefusals) {
            SCOPED_TRACE(std::string(c.name) + " in ID3v2." + std::to_string(version));
            const std::string path = dir.file(std::string(c.name) + std::to_string(version) + ".mp3");
            const Bytes before =
                Concat({ID3v2Builder(version).frame("TIT2", TextBody(kLatin1, "Title")).build(), AudioFrames(3)});
            WriteFile(path, before);
            ID3Tag tag;
            ASSERT_EQ(tag.GetID3v2Tag(path), 2);
            EXPECT_EQ(tag.AddFrameV2(c.id, c.body), kInvalidArgument);
            // The update runs although the add failed. Only this shows that the refused frame was
            // not kept as a pending change, because the file must come out identical.
            ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
            EXPECT_EQ(ReadFile(path), before);
        }
    }
}

// A tag holds one UFID of an owner and one POPM of an email: a second one
// is refused until the first is removed.
TEST(AddFramesRefused, SecondFrameOfAnOwner)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    ID3v2Builder built(3);
    built.frame("UFID", UniqueFileIdentifierBody("o.example", FromText("1")))
        .frame("POPM", PopularimeterBody("me@example.com", 5));
    WriteFile(path, Concat({built.build(), AudioFrames(3)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // Both bodies differ from the stored ones in their content, so it is the owner or the email
    // alone that causes the refusal.
    const Bytes identifier = UniqueFileIdentifierBody("o.example", FromText("2"));
    const Bytes rating = PopularimeterBody("me@example.com", 9);
    EXPECT_EQ(tag.AddFrameV2("UFID", identifier), kInvalidArgument);
    EXPECT_EQ(tag.AddFrameV2("POPM", rating), kInvalidArgument);
    EXPECT_EQ(tag.AddFrameV2("PRIV", PrivateBody("x", {1})), 0);
    EXPECT_EQ(tag.AddFrameV2("PRIV", PrivateBody("x", {1})), kInvalidArgument);
    // The removal counts at once, before any update, so the same bodies are accepted right
    // afterwards.
    EXPECT_EQ(tag.RemoveFramesV2("UFID", "o.example"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("POPM", "me@example.com"), 1);
    EXPECT_EQ(tag.AddFrameV2("UFID", identifier), 0);
    EXPECT_EQ(tag.AddFrameV2("POPM", rating), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json frames = MutagenListing(path)["frames"];
    // The PRIV comes first because the loaded UFID and POPM were removed and their replacements
    // were added after it.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0]["data"], "01");
    EXPECT_EQ(frames[1]["data"], Hex(FromText("2")));
    EXPECT_EQ(frames[2]["rating"], 9);
}

// A frame added and then removed by its owner is not written; one added to
// a file without a tag makes the tag.
TEST(AddFramesPending, RemovedBeforeTheUpdateAndIntoAFileWithoutTag)
{
    TempDir dir;
    const std::string path = dir.file("plain.mp3");
    const Bytes audio = AudioFrames(3);
    WriteFile(path, audio);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 1); // no tag
    ASSERT_EQ(tag.AddFrameV2("PRIV", PrivateBody("x.example", {1})), 0);
    ASSERT_EQ(tag.AddFrameV2("PRIV", PrivateBody("y.example", {2})), 0);
    // The removal also finds a frame that is still waiting to be written, and counts it.
    EXPECT_EQ(tag.RemoveFramesV2("PRIV", "x.example"), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json listing = MutagenListing(path);
    ASSERT_EQ(listing["frames"].size(), 1u);
    EXPECT_EQ(listing["frames"][0]["owner"], "y.example");
    EXPECT_EQ(listing["frames"][0]["data"], "02");
}

} // namespace
} // namespace kestrel::test
