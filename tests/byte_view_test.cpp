// Byte views (kestrel::ByteView): a picture, frame data and bodies handed
// out without a copy, the same bytes as the copies, alive after the object
// that gave them.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <string>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

const Bytes& Cover()
{
    static const Bytes cover = Numbered(70000, 11);
    return cover;
}

// A cover, a PRIV frame, a compressed title (its body is inflated for the
// listing) and a 2.3 tag-wide unsynchronised variant of the same.
Bytes Song(bool unsynchronised)
{
    ID3v2Builder builder(3);
    builder.frame("APIC", PictureBody(kLatin1, "image/png", 3, "front", Cover()))
        .frame("PRIV", Concat({FromText("owner"), Bytes{0}, Bytes{0xFF, 0x00, 0xFF, 0xE0}}))
        .compressedFrame("TIT2", TextBody(kLatin1, "Compressed title"))
        .padding(64);
    if (unsynchronised)
        builder.unsynchronised();
    return Concat({builder.build(), Numbered(2048, 1)});
}

class ByteViews : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { WriteFile(file, Song(GetParam())); }
    TempDir dir;
    std::string file = dir.file("song.mp3");
};

TEST_P(ByteViews, ShowWhatTheCopiesHoldAndOutliveTheTag)
{
    ByteView picture, data, body;
    {
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        const auto item = tag.PicturesV2()->Item(Value(1));
        picture = item->BytesView();
        EXPECT_EQ(picture.ToBytes(), item->Bytes());
        // The same bytes on every call, not a copy each time.
        EXPECT_EQ(item->BytesView().data(), picture.data());

        const auto listing = tag.FramesV2();
        ASSERT_EQ(listing->Count(), 3);
        data = listing->Item(Value(2))->DataView();
        EXPECT_EQ(data.ToBytes(), listing->Item(Value(2))->Data());
        body = listing->Item(Value(3))->BodyView();
        EXPECT_EQ(body.ToBytes(), listing->Item(Value(3))->Body());
        EXPECT_EQ(listing->Item(Value(1))->DataView().ToBytes(), Cover());

        // A read of another file leaves the views of this one as they were.
        TempDir other;
        WriteFile(other.file("b.mp3"),
                  Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "B")).build(), Numbered(512, 2)}));
        ASSERT_EQ(tag.GetID3v2Tag(other.file("b.mp3")), 2);
    }
    EXPECT_EQ(picture.ToBytes(), Cover());
    EXPECT_EQ(Bytes(picture.begin(), picture.end()), Cover());
    ASSERT_EQ(picture.size(), Cover().size());
    EXPECT_EQ(picture[0], Cover()[0]);
    EXPECT_EQ(picture[picture.size() - 1], Cover().back());
    EXPECT_EQ(data.ToBytes(), (Bytes{0xFF, 0x00, 0xFF, 0xE0}));
    EXPECT_EQ(body.ToBytes(), TextBody(kLatin1, "Compressed title"));
}

// A picture changed after its view was taken: the view keeps what was read,
// the item and the file get the new image.
TEST_P(ByteViews, KeepWhatWasReadWhenThePictureChanges)
{
    MakeImage(dir.file("new.png"), 8, 8, "blue");
    const Bytes image = ReadFile(dir.file("new.png"));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    const auto item = tag.PicturesV2()->Item(Value(1));
    const ByteView before = item->BytesView();
    ASSERT_NE(item->Change(dir.file("new.png")), nullptr);
    EXPECT_EQ(item->BytesView().ToBytes(), image);
    EXPECT_EQ(before.ToBytes(), Cover());
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(before.ToBytes(), Cover());

    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(reread.PicturesV2()->Item(Value(1))->BytesView().ToBytes(), image);
    EXPECT_EQ(reread.GetFrameV2("TIT2").text(), "Compressed title");
}

TEST(ByteView, EmptyAndSubViews)
{
    const ByteView none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_TRUE(none.ToBytes().empty());
    EXPECT_TRUE(none.Sub(3).empty());

    const ByteView whole(std::make_shared<const ByteString>(ByteString{1, 2, 3, 4, 5}));
    EXPECT_EQ(whole.Sub(1, 3).ToBytes(), (ByteString{2, 3, 4}));
    EXPECT_EQ(whole.Sub(3).ToBytes(), (ByteString{4, 5}));
    EXPECT_EQ(whole.Sub(4, 100).ToBytes(), (ByteString{5}));
    EXPECT_TRUE(whole.Sub(9).empty());
}

INSTANTIATE_TEST_SUITE_P(Tags, ByteViews, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "unsynchronised" : "plain"; });

} // namespace
} // namespace kestrel::test
