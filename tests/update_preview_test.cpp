// ID3Tag::PreviewUpdateV2: the tag an update would write, rendered in
// memory. The reference is the update itself: the preview lists the frames
// that the tag object lists after the write, and writes nothing.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <functional>
#include <tuple>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

using Frame = UpdatePreview::Frame;

// Id, key and size: what a listing of the written tag shows of a frame.
using Shown = std::tuple<std::string, std::string, std::int32_t>;

std::vector<Shown> Shape(const std::vector<Frame>& frames)
{
    std::vector<Shown> shown;
    for (const Frame& f : frames)
        shown.emplace_back(f.id, f.key, f.size);
    return shown;
}

// The frames as a read of the file lists them, for comparison with the preview.
std::vector<Shown> Listed(ID3Tag& tag)
{
    std::vector<Shown> frames;
    for (const auto& f : *tag.FramesV2())
        frames.emplace_back(f->ID(), Catalogue::IdentityKey(*f), f->Size());
    return frames;
}

std::vector<bool> Kept(const UpdatePreview& preview)
{
    std::vector<bool> kept;
    for (const Frame& f : preview.frames)
        kept.push_back(f.kept);
    return kept;
}

// A 2.4 tag with frames that a conversion to 2.3 changes (TDOR, TIPL, a
// multi-string TPE1), drops (RVA2) and keeps (TIT2, PRIV).
std::string SongV24(const TempDir& dir)
{
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({ID3v2Builder(4)
                                .frame("TIT2", TextBody(kLatin1, "Title"))
                                .frame("TPE1", TextListBody(kLatin1, {"Ann", "Bob"}))
                                .frame("TDOR", TextBody(kLatin1, "1968-03-04"))
                                .frame("TIPL", TextListBody(kLatin1, {"producer", "Ann"}))
                                .frame("RVA2", Concat({FromText("track"), Bytes{0, 1, 0xFB, 0, 0}}))
                                .frame("PRIV", Concat({FromText("owner"), Bytes{0, 1, 2}}))
                                .padding(64)
                                .build(),
                            AudioFrames(4)}));
    return file;
}

struct PreviewCase {
    const char* name;
    int version;                         // UpdateVersionV2
    std::function<void(ID3Tag&)> change; // the pending change
    std::vector<bool> kept;              // per frame of the preview
    std::vector<std::string> dropped;
    bool unchanged;
};

class PreviewMatchesUpdate : public ::testing::TestWithParam<PreviewCase> {
protected:
    TempDir dir;
};

TEST_P(PreviewMatchesUpdate, FramesAndDropsAsTheUpdateWritesThem)
{
    const PreviewCase& c = GetParam();
    const std::string file = SongV24(dir);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.UpdateVersionV2(c.version);
    if (c.change)
        c.change(tag);
    const Bytes before = ReadFile(file);
    const std::vector<Shown> listedBefore = Listed(tag);

    const UpdatePreview preview = tag.PreviewUpdateV2(file);
    EXPECT_EQ(ReadFile(file), before) << "a preview writes nothing";
    EXPECT_EQ(Listed(tag), listedBefore) << "a preview leaves the object as it was";
    EXPECT_EQ(tag.TagVersionV2(), 4);
    EXPECT_EQ(Kept(preview), c.kept);
    EXPECT_EQ(preview.dropped, c.dropped);
    EXPECT_EQ(preview.unchanged, c.unchanged);

    // The pending change is still there for the update, which writes what
    // the preview showed.
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(preview.version, tag.TagVersionV2());
    EXPECT_EQ(preview.unchanged, ReadFile(file) == before);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(Shape(preview.frames), Listed(reread));
}

const bool K = true, N = false;

INSTANTIATE_TEST_SUITE_P(
    Updates, PreviewMatchesUpdate,
    ::testing::Values(
        PreviewCase{"Unchanged", 0, nullptr, {K, K, K, K, K, K}, {}, true},
        PreviewCase{
            "NewTitle", 0, [](ID3Tag& t) { t.SetFrameV2("TIT2", Value("Other")); }, {N, K, K, K, K, K}, {}, false},
        PreviewCase{"RemovedPrivateFrame", 0, [](ID3Tag& t) { t.RemoveFramesV2("PRIV"); }, {K, K, K, K, K}, {}, false},
        PreviewCase{
            "AddedUserText", 0, [](ID3Tag& t) { t.SetUserTextV2("mood", "calm"); }, {K, K, K, K, K, K, N}, {}, false},
        // TDOR becomes TORY and TIPL IPLS; TPE1's two names are joined.
        // Frames with the same bytes in both versions are the file's own.
        PreviewCase{"ConvertedTo23", 3, nullptr, {K, N, N, N, K}, {"RVA2"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdatePreview, KeysOfTheConvertedFrames)
{
    TempDir dir;
    const std::string file = SongV24(dir);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.UpdateVersionV2(3);
    const UpdatePreview preview = tag.PreviewUpdateV2(file);
    std::vector<std::string> keys;
    for (const Frame& f : preview.frames)
        keys.push_back(f.key);
    EXPECT_EQ(preview.version, 3);
    EXPECT_EQ(keys, (std::vector<std::string>{"TIT2", "TPE1", "TORY", "IPLS", "PRIV:owner"}));
}

TEST(UpdatePreview, ATagWithoutFramesAndAFileWithoutATag)
{
    TempDir dir;
    const std::string file = SongV24(dir);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    for (const auto& f : *tag.FramesV2())
        tag.RemoveFramesV2(f->ID());
    const UpdatePreview removed = tag.PreviewUpdateV2(file);
    EXPECT_EQ(removed.version, 0);
    EXPECT_TRUE(removed.frames.empty());
    EXPECT_FALSE(removed.unchanged);

    const std::string bare = dir.file("bare.mp3");
    WriteFile(bare, AudioFrames(4));
    ID3Tag fresh;
    ASSERT_EQ(fresh.GetID3v2Tag(bare), 1);
    EXPECT_TRUE(fresh.PreviewUpdateV2(bare).unchanged) << "nothing to write into a file without a tag";
    fresh.SetFrameV2("TIT2", Value("New"));
    const UpdatePreview added = fresh.PreviewUpdateV2(bare);
    ASSERT_EQ(added.frames.size(), 1u);
    EXPECT_EQ(added.frames[0].key, "TIT2");
    EXPECT_FALSE(added.frames[0].kept);
    EXPECT_EQ(added.version, 3);
}

TEST(UpdatePreview, RefusesWhatTheUpdateRefuses)
{
    TempDir dir;
    ID3Tag tag;
    EXPECT_EQ(ErrorOf([&] { tag.PreviewUpdateV2(dir.file("missing.mp3")); }), kFileNotFound);
    const std::string broken = dir.file("broken.mp3");
    // "ID3" with a version no tag has.
    WriteFile(broken, Concat({FromText("ID3"), Bytes{9, 0, 0, 0, 0, 0, 0, 10}, Bytes(10, 0), AudioFrames(2)}));
    EXPECT_EQ(ErrorOf([&] { tag.PreviewUpdateV2(broken); }), kInvalidArgument);
}

} // namespace
} // namespace kestrel::test
