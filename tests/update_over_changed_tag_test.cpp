// An update locks the file and reads its tag again: where another writer
// changed the tag since the object read it, whatever byte that was, the
// object's changes go over what that writer left, the frames it did not
// change stay as that writer made them, and a frame that moved is written
// where it lies now.
#include <gtest/gtest.h>

#include <kestrel/ID3Tag.h>
#include <kestrel/PicturesV2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

const Bytes& Cover()
{
    static const Bytes cover = Numbered(150 * 1024, 9);
    return cover;
}

// A tag whose cover is several times the pieces that an update compares at
// a time, then a second picture and a frame after both; `padding` keeps
// its size.
Bytes Song(const Bytes& back, std::size_t padding)
{
    return Concat({ID3v2Builder(3)
                       .frame("TIT2", TextBody(kLatin1, "Title"))
                       .frame("TPE1", TextBody(kLatin1, "Artist"))
                       .frame("APIC", PictureBody(kLatin1, "image/jpeg", 3, "front", Cover()))
                       .frame("APIC", PictureBody(kLatin1, "image/jpeg", 4, "back", back))
                       .frame("TALB", TextBody(kLatin1, "Album"))
                       .padding(padding)
                       .build(),
                   AudioFrames(10)});
}

TEST(UpdateOverChangedTag, GoesOverWhatAnotherWriterLeftWhereverItChangedTheTag)
{
    const Bytes back = Numbered(1000, 3);
    Bytes lastByteFlipped = back;
    lastByteFlipped.back() ^= 0x55;
    const Bytes shorter(back.begin(), back.end() - 1);
    const struct {
        const char* name;
        Bytes back; // the second picture as another writer leaves it
        std::size_t padding;
    } writers[] = {
        {"none", back, 64},
        {"a byte near the tag's end", lastByteFlipped, 64},
        {"the second picture a byte shorter: the frame after it moved", shorter, 65},
    };
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        WriteFile(file, Song(back, 64));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        const Bytes changed = Song(writer.back, writer.padding);
        ASSERT_EQ(changed.size(), ReadFile(file).size());
        WriteFile(file, changed);
        ASSERT_EQ(tag.SetFrameV2("TALB", Value("Other")), 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);

        ID3Tag read;
        ASSERT_EQ(read.GetID3v2Tag(file), 2);
        EXPECT_EQ(read.GetFrameV2("TIT2").text(), "Title");
        EXPECT_EQ(read.GetFrameV2("TPE1").text(), "Artist");
        EXPECT_EQ(read.GetFrameV2("TALB").text(), "Other");
        std::vector<ByteString> pictures;
        for (const auto& picture : *read.PicturesV2())
            pictures.push_back(picture->Bytes());
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_TRUE(std::equal(pictures[0].begin(), pictures[0].end(), Cover().begin(), Cover().end()));
        EXPECT_TRUE(std::equal(pictures[1].begin(), pictures[1].end(), writer.back.begin(), writer.back.end()));
    }
}

} // namespace
} // namespace kestrel::test
