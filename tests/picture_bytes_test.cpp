// PicturesV2::AddBytes: image data attached without a file, refused when it
// is no image; read back in mutagen with the type and MIME type given.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

TEST(PictureBytes, AddsImageDataAndRefusesOtherData)
{
    TempDir dir;
    const std::string song = dir.file("song.mp3");
    MakeMp3(song);
    const std::string cover = dir.file("cover.png");
    MakeImage(cover);
    const Bytes png = ReadFile(cover);
    const ByteString data(png.begin(), png.end());

    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(song), 1);
    // The empty MIME type leaves AddBytes to find it from the data, hence image/png below. The 3
    // is the picture type that mutagen must read back.
    const auto added = tag.PicturesV2()->AddBytes(data, "", "front", 3);
    EXPECT_EQ(added->MIMEType(), "image/png");
    EXPECT_EQ(added->Bytes(), data);
    // Fatal on null, because the next line dereferences the picture.
    ASSERT_NE(added->Picture(), nullptr);
    EXPECT_EQ(added->Picture()->width, 4);
    // A MIME type that is given is kept as it stands, even for PNG data; the type left out reads
    // back as 0.
    tag.PicturesV2()->AddBytes(data, "image/x-given", "given");

    const ByteString text = {'r', 'o', 'o', 't', ':', 'x', ':', '0'};
    // The 20-byte piece keeps the PNG signature but ends inside the IHDR chunk, after the width,
    // so a matching start is not enough.
    for (const ByteString& other : {text, ByteString{}, ByteString(data.begin(), data.begin() + 20)}) {
        EXPECT_EQ(ErrorOf([&] { tag.PicturesV2()->AddBytes(other, "image/jpeg"); }), kInvalidArgument);
    }
    // The three refused calls left no picture behind.
    EXPECT_EQ(tag.PicturesV2()->Count(), 2);
    ASSERT_EQ(tag.UpdateID3v2Tag(song), 0);

    const nlohmann::json dump = MutagenListing(song);
    // Keyed by description, so the two pictures need different ones.
    std::map<std::string, nlohmann::json> pictures;
    for (const nlohmann::json& frame : dump["frames"])
        if (frame["id"] == "APIC")
            pictures[frame["desc"].get<std::string>()] = frame;
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures["front"]["type"], 3);
    EXPECT_EQ(pictures["front"]["mime"], "image/png");
    EXPECT_EQ(pictures["given"]["type"], 0);
    EXPECT_EQ(pictures["given"]["mime"], "image/x-given");
}

} // namespace
} // namespace kestrel::test
