// The version of the ID3v2 tag: the one read, and the one an update writes,
// converting ID3v2.3 to 2.4 and back. The same file converted by mutagen's
// update_to_v24 / update_to_v23 is the reference, compared frame by frame.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Frames of every kind that converts, with the encodings of the version.
const char* const kVersionFixture = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=1, text=['Title Ж']))
t.add(m.TPE1(encoding=3 if v == 4 else 0, text=['Artist']))
t.add(m.TPE2(encoding=2 if v == 4 else 1, text=['Band A', 'Band Б']))
t.add(m.COMM(encoding=3 if v == 4 else 1, lang='eng', desc='note', text=['Kommentar Ω']))
t.add(m.TXXX(encoding=3 if v == 4 else 1, desc='user Δ', text=['one', 'two']))
t.add(m.APIC(encoding=3 if v == 4 else 1, mime='image/png', type=3, desc='front Ж', data=b'\x89PNG\x00\xff' * 50))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'1234'))
t.add(m.POPM(email='a@b.c', rating=128, count=3))
t.add(m.TSOP(encoding=0, text=['Artist, The']))
if v == 3:
    t.add(m.TYER(encoding=0, text=['1999']))
    t.add(m.TDAT(encoding=0, text=['0105']))
    t.add(m.TIME(encoding=0, text=['1020']))
    t.add(m.TORY(encoding=0, text=['1968']))
    t.add(m.IPLS(encoding=1, people=[['producer', 'Ann'], ['mix', 'Bob']]))
    t.add(m.RVAD(adjustments=[1, 2, 3, 4]))
    t.add(m.TSIZ(encoding=0, text=['12345']))
    t.add(m.TRDA(encoding=0, text=['May 1st']))
else:
    t.add(m.TDRC(encoding=3, text=['1999-05-01T10:20:30']))
    t.add(m.TDOR(encoding=0, text=['1968-03-04']))
    t.add(m.TIPL(encoding=1, people=[['producer', 'Ann']]))
    t.add(m.TMCL(encoding=3, people=[['guitar', 'Bob']]))
    t.add(m.TMOO(encoding=3, text=['Calm']))
    t.add(m.TDRL(encoding=0, text=['2001']))
    t.add(m.TSST(encoding=1, text=['Disc one']))
    t.add(m.RVA2(desc='track', channel=1, gain=-2.5, peak=0.5))
t.save(path, v2_version=v)
)";

// mutagen's own conversion of a file.
const char* const kMutagenConversion = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3(path, translate=False)
t.update_to_v24() if v == 4 else t.update_to_v23()
t.save(path, v2_version=v)
)";

// The frames of a listing as sorted texts: mutagen orders frames by its own
// rules, so the comparison is of the frames, not of their order.
std::vector<std::string> Frames(const json& listing, const std::vector<std::string>& leftOut = {})
{
    std::vector<std::string> frames;
    for (const json& f : listing["frames"])
        if (std::find(leftOut.begin(), leftOut.end(), f["id"]) == leftOut.end())
            frames.push_back(f.dump());
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The frames on either side alone, when there are any.
void ExpectSameFrames(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    std::vector<std::string> onlyOurs, onlyTheirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
    EXPECT_EQ(onlyOurs, std::vector<std::string>{}) << "frames only Kestrel has";
    EXPECT_EQ(onlyTheirs, std::vector<std::string>{}) << "frames only mutagen has";
}

// The frame ids of a list in order, whatever the order of the text.
std::vector<std::string> Sorted(const std::string& ids)
{
    std::vector<std::string> sorted;
    std::istringstream in(ids);
    for (std::string id; in >> id;)
        sorted.push_back(id);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

struct Conversion {
    const char* name;
    int from;
    int to;
    const char* dropped;
    // Frames that Kestrel keeps and mutagen drops: iTunes writes and reads
    // the sort orders in ID3v2.3 tags.
    std::vector<std::string> keptByKestrel;
    // Frames that mutagen keeps and Kestrel drops: RVA2 is of ID3v2.4 only
    // (2.3 has RVAD, in another form).
    std::vector<std::string> keptByMutagen;
};

class VersionConversion : public ::testing::TestWithParam<Conversion> {
protected:
    TempDir dir;
};

TEST_P(VersionConversion, EveryFrameAsMutagenConvertsIt)
{
    const Conversion& c = GetParam();
    const std::string ours = MutagenTaggedFile(dir, kVersionFixture, {std::to_string(c.from)});
    const std::string theirs = dir.file("theirs.mp3");
    std::filesystem::copy_file(ours, theirs);
    ASSERT_EQ(RunPython(kMutagenConversion, {theirs, std::to_string(c.to)}).status, 0);

    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(ours), 2);
    EXPECT_EQ(tag.TagVersionV2(), c.from);
    tag.UpdateVersionV2(c.to);
    // The preview tells the same, and writes nothing.
    const Bytes unconverted = ReadFile(ours);
    EXPECT_EQ(Sorted(tag.DroppedByUpdateV2(ours)), Sorted(c.dropped));
    EXPECT_EQ(ReadFile(ours), unconverted);
    EXPECT_EQ(tag.DroppedFramesV2(), "");
    EXPECT_EQ(tag.TagVersionV2(), c.from);
    ASSERT_EQ(tag.UpdateID3v2Tag(ours), 0);
    EXPECT_EQ(tag.TagVersionV2(), c.to);
    EXPECT_EQ(Sorted(tag.DroppedFramesV2()), Sorted(c.dropped));

    const json converted = MutagenListing(ours);
    EXPECT_EQ(converted["version"], c.to);
    ExpectSameFrames(Frames(converted, c.keptByKestrel), Frames(MutagenListing(theirs), c.keptByMutagen));
    EXPECT_EQ(tag.FramesV2()->Count(), static_cast<std::int32_t>(converted["frames"].size()));

    // What the object holds after the update is the converted tag.
    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(ours), 2);
    EXPECT_EQ(back.TagVersionV2(), c.to);
    EXPECT_EQ(back.GetFrameV2("TYER"), tag.GetFrameV2("TYER"));
    EXPECT_EQ(back.FramesV2()->Count(), tag.FramesV2()->Count());
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionConversion,
                         ::testing::Values(Conversion{"v23_to_v24", 3, 4, "RVAD TSIZ TRDA", {}, {}},
                                           Conversion{"v24_to_v23", 4, 3, "TMOO TDRL TSST RVA2", {"TSOP"}, {"RVA2"}}),
                         [](const auto& info) { return info.param.name; });

// 2.3 to 2.4 and back keeps every frame that both versions have, field for
// field; choosing the version the tag has already converts nothing.
TEST(VersionConversion, RoundTripKeepsEveryFrameBothVersionsHave)
{
    TempDir dir;
    const std::string path = MutagenTaggedFile(dir, kVersionFixture, {"3"});
    const std::vector<std::string> withoutForm = {"RVAD", "TSIZ", "TRDA"};
    const std::vector<std::string> before = Frames(MutagenListing(path), withoutForm);

    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.UpdateVersionV2(3);
    const Bytes unchanged = ReadFile(path);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(ReadFile(path), unchanged); // nothing to convert, nothing changed: nothing written
    tag.UpdateVersionV2(4);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(tag.GetFrameV2("TDRC"), Value("1999-05-01T10:20:00"));
    EXPECT_EQ(tag.GetFrameV2("TDOR"), Value("1968"));
    EXPECT_EQ(tag.GetFrameV2("TIPL"), Value(std::string("producer\0Ann\0mix\0Bob", 20)));
    tag.UpdateVersionV2(3);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(tag.DroppedFramesV2(), "");
    const json after = MutagenListing(path);
    EXPECT_EQ(after["version"], 3);
    ExpectSameFrames(Frames(after), before);
}

// A compressed frame is written out inflated under the header of the other
// version; an encrypted one, whose content cannot be read, is dropped and
// listed, as is an ID3v2.2 frame that has no later form.
TEST(VersionConversion, InflatesCompressedFramesAndDropsUnreadableOnes)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({ID3v2Builder(3)
                                .compressedFrame("TIT2", TextBody(kUtf16, "Packed Ж"))
                                .frame("TPE1", Concat({Bytes{0x80}, FromText("secret")}), 0x0040)
                                .frame("TALB", TextBody(kLatin1, "Album"))
                                .padding(32)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.UpdateVersionV2(4);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(tag.DroppedFramesV2(), "TPE1");
    const json listing = MutagenListing(path);
    EXPECT_EQ(listing["version"], 4);
    ASSERT_EQ(listing["frames"].size(), 2u);
    EXPECT_EQ(listing["frames"][0]["texts"], json::array({"Packed Ж"}));
    EXPECT_EQ(listing["frames"][1]["texts"], json::array({"Album"}));

    const std::string old = dir.file("old.mp3");
    WriteFile(old, Concat({ID3v2Builder(2)
                               .frame("TT2", TextBody(kLatin1, "Title"))
                               .frame("CRM", FromText("owner\0explanation\0data"))
                               .build(),
                           AudioFrames(2)}));
    ID3Tag two;
    ASSERT_EQ(two.GetID3v2Tag(old), 2);
    two.UpdateVersionV2(4);
    ASSERT_EQ(two.UpdateID3v2Tag(old), 0);
    EXPECT_EQ(two.DroppedFramesV2(), "CRM");
    EXPECT_EQ(MutagenListing(old)["frames"][0]["id"], "TIT2");
}

// The preview of an update leaves the object as it was: the pending
// changes (a title, a new comment and picture) are written by the update
// after it. Where the update would fail on the file's tag, it throws.
TEST(VersionConversion, PreviewLeavesThePendingChangesToTheUpdate)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(
        path,
        Concat(
            {ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Old")).frame("TSIZ", TextBody(kLatin1, "1234")).build(),
             AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.UpdateVersionV2(4);
    ASSERT_EQ(tag.SetFrameV2("TIT2", Value("New")), 0);
    tag.CommentsV2()->Add("note", "about");
    const std::string image = dir.file("front.png");
    WriteFile(image, Concat({Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Repeat(0, 40)}));
    tag.PicturesV2()->Add(image, "front");
    const Bytes before = ReadFile(path);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tag.DroppedByUpdateV2(path), "TSIZ");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(tag.CommentsV2()->Count(), 1);
    EXPECT_EQ(tag.PicturesV2()->Count(), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(tag.DroppedFramesV2(), "TSIZ");
    const json listing = MutagenListing(path);
    EXPECT_EQ(listing["version"], 4);
    std::vector<std::string> ids;
    for (const json& frame : listing["frames"])
        ids.push_back(frame["id"]);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"APIC", "COMM", "TIT2"}));
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("New"));

    const std::string broken = dir.file("broken.mp3");
    WriteFile(broken, Concat({FromText("ID3"), Bytes{9, 0, 0, 0, 0, 0, 1}, AudioFrames(2)}));
    const std::string cut = dir.file("cut.mp3");
    const Bytes whole = ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).padding(4000).build();
    WriteFile(cut, Bytes(whole.begin(), whole.begin() + 300)); // the tag runs past the end
    const std::pair<std::string, std::int32_t> failures[] = {
        {dir.file("missing.mp3"), kFileNotFound}, {broken, kInvalidArgument}, {cut, kDeviceIOError}};
    for (const auto& [file, number] : failures) {
        SCOPED_TRACE(file);
        ID3Tag other;
        other.UpdateVersionV2(4);
        EXPECT_EQ(ErrorOf([&] { other.DroppedByUpdateV2(file); }), number);
    }
}

// Where the ID3v2 tag at the start of a file ends: header, body, footer.
std::size_t TagEnd(const Bytes& file)
{
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return 0;
    const std::size_t size =
        (std::size_t{file[6]} << 21) | (std::size_t{file[7]} << 14) | (std::size_t{file[8]} << 7) | file[9];
    return std::min(file.size(), 10 + size + ((file[5] & 0x10) ? 10 : 0));
}

// Every peer file with a tag that Kestrel reads, brought to the other
// version: the update succeeds and mutagen reads the tag in that version
// (or no tag, when no frame was left), with the audio after it as it was;
// or it fails and the file is as it was.
TEST(VersionConversion, PeerFilesConvertSoundly)
{
    const std::filesystem::path folder = std::filesystem::path(KESTREL_SOURCE_DIR) / "../shared/peer-files";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no peer files at " << folder;
    TempDir dir;
    std::vector<std::string> converted;
    std::map<std::string, int> versions;
    std::map<std::string, std::string> sources;
    int n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "README.md" || entry.file_size() > (4 << 20))
            continue;
        ID3Tag tag;
        if (tag.GetID3v2Tag(entry.path().string()) != 2 || tag.TagVersionV2() < 3)
            continue;
        SCOPED_TRACE(entry.path().string());
        const std::string copy = dir.file("peer-" + std::to_string(++n) + ".mp3");
        std::filesystem::copy_file(entry.path(), copy);
        const Bytes before = ReadFile(copy);
        const int target = tag.TagVersionV2() == 4 ? 3 : 4;
        tag.UpdateVersionV2(target);
        std::int32_t result = 0;
        try {
            result = tag.UpdateID3v2Tag(copy);
        } catch (const Error& e) {
            result = e.number(); // a tag that runs past the end of its file, say
        }
        const Bytes after = ReadFile(copy);
        if (result != 0) {
            EXPECT_EQ(after, before) << "failed with " << result << " and changed the file";
            continue;
        }
        // A tag left without frames (all of them empty or unreadable) is removed.
        EXPECT_EQ(tag.TagVersionV2(), tag.FramesV2()->Count() > 0 ? target : 0);
        EXPECT_EQ(
            Bytes(after.begin() + static_cast<std::ptrdiff_t>(TagEnd(after)), after.end()),
            Bytes(before.begin() + static_cast<std::ptrdiff_t>(std::min(TagEnd(before), before.size())), before.end()))
            << "the audio after the tag changed";
        converted.push_back(copy);
        versions[copy] = tag.TagVersionV2();
        sources[copy] = entry.path().string();
    }
    const json listings = MutagenListings(converted);
    for (const std::string& file : converted) {
        SCOPED_TRACE(sources[file]);
        ASSERT_FALSE(listings[file].is_null()) << "mutagen cannot read the converted tag";
        EXPECT_EQ(listings[file]["version"], versions[file]);
    }
    EXPECT_GT(converted.size(), 20u);
}

TEST(VersionConversion, TagVersionOfEachKindOfFile)
{
    TempDir dir;
    struct Case {
        const char* name;
        Bytes head;
        int version;
    } cases[] = {
        {"ID3v2.2", ID3v2Builder(2).frame("TT2", TextBody(kLatin1, "Title")).build(), 2},
        {"ID3v2.3", ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Title")).build(), 3},
        {"ID3v2.4", ID3v2Builder(4).frame("TIT2", TextBody(kLatin1, "Title")).build(), 4},
        {"no tag", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".mp3");
        WriteFile(path, Concat({c.head, AudioFrames(2)}));
        ID3Tag tag;
        tag.GetID3v2Tag(path);
        EXPECT_EQ(tag.TagVersionV2(), c.version);
        tag.UpdateVersionV2(4);
        tag.SetFrameV2("TPE1", Value("Artist"));
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
        EXPECT_EQ(tag.TagVersionV2(), 4);
        EXPECT_EQ(MutagenListing(path)["version"], 4);
        tag.GetID3v2Tag(dir.file("missing.mp3"));
        EXPECT_EQ(tag.TagVersionV2(), 0);
        EXPECT_EQ(tag.UpdateVersionV2(), 4); // a setting of the object, kept by reads
    }
    ID3Tag tag;
    EXPECT_EQ(tag.UpdateVersionV2(), 0);
    for (const int bad : {1, 2, 5, -1}) {
        EXPECT_THROW(tag.UpdateVersionV2(bad), Error) << bad;
    }
    EXPECT_EQ(tag.UpdateVersionV2(), 0);
}

} // namespace
} // namespace kestrel::test
