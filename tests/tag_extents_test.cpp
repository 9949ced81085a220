// Where the tags of a file lie, as each reader of the ID3v2 header takes
// it: the tag size of the write path, the public extent, and the MPEG
// analysis, which skips tags as ffmpeg does; and the ID3v1 trailer.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/TagExtents.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/modID3.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MpegBuilders.h"

namespace kestrel::test {
namespace {

using Form = ID3v2Extent::Form;

// Ten header bytes: "ID3", version, revision, flags and four size bytes.
Bytes Header(std::uint8_t major, std::uint8_t revision, std::uint8_t flags, const Bytes& size)
{
    return Concat({FromText("ID3"), Bytes{major, revision, flags}, size});
}

TEST(ID3v2Header, EachReaderTakesTheTagItsRuleGives)
{
    // The body holds the frames of a layer I stream, which the MPEG
    // analysis finds unless it skips the tag; a layer III stream follows.
    const Bytes body = FrameHeaderBuilder().layer(3).stream(4);
    const auto n = static_cast<std::int32_t>(body.size());
    const Bytes footer = Concat({FromText("3DI"), Bytes{4, 0, 0x10}, SynchSafe(n)});
    const Bytes audio = FrameHeaderBuilder().stream(2);
    const auto frameLength = static_cast<std::int32_t>(FrameHeaderBuilder().frameLength());
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t tagSize; // ID3v2TagSize
        ID3v2Extent extent;
        int layer; // the MPEG analysis's; 0: no stream
        std::int64_t audioStart;
    } cases[] = {
        {"2.3", Concat({Header(3, 0, 0, SynchSafe(n)), body, audio}), 10 + n, {Form::Tag, 3, false, 10 + n}, 3, 10 + n},
        {"2.4 with a footer",
         Concat({Header(4, 0, 0x10, SynchSafe(n)), body, footer, audio}),
         20 + n,
         {Form::Tag, 4, true, 20 + n},
         3,
         20 + n},
        // 2.3 defines no footer: the tag ends after its body. ffmpeg skips ten
        // bytes more for the flag in any version, and so does the analysis:
        // the first frame's header is passed over, the second one found.
        {"2.3 with the footer flag",
         Concat({Header(3, 0, 0x10, SynchSafe(n)), body, FrameHeaderBuilder().stream(3)}),
         10 + n,
         {Form::Tag, 3, false, 10 + n},
         3,
         10 + n + frameLength},
        {"2.2", Concat({Header(2, 0, 0, SynchSafe(n)), body, audio}), 10 + n, {Form::Tag, 2, false, 10 + n}, 3, 10 + n},
        // No tag that Kestrel reads or writes; ffmpeg skips it.
        {"major version 5",
         Concat({Header(5, 0, 0, SynchSafe(n)), body, audio}),
         0,
         {Form::Unreadable, 5, false, 10},
         3,
         10 + n},
        {"revision 0xFF",
         Concat({Header(3, 0xFF, 0, SynchSafe(n)), body, audio}),
         0,
         {Form::Unreadable, 3, false, 10},
         1,
         10},
        {"a size that is not syncsafe",
         Concat({Header(3, 0, 0, BigEndian(n | 0x80, 4)), body, audio}),
         0,
         {Form::Unreadable, 3, false, 10},
         1,
         10},
        {"a 2.4 size that is not syncsafe",
         Concat({Header(4, 0, 0x10, BigEndian(n | 0x80, 4)), body, audio}),
         0,
         {Form::Unreadable, 4, false, 10},
         1,
         10},
        // The declared end stands, past the end of the file.
        {"a tag running past the file",
         Concat({Header(3, 0, 0, SynchSafe(100'000)), body, audio}),
         100'010,
         {Form::Tag, 3, false, 100'010},
         0,
         0},
        {"a 2.4 tag whose footer lies past the file",
         Concat({Header(4, 0, 0x10, SynchSafe(n)), body}),
         20 + n,
         {Form::Tag, 4, true, 20 + n},
         0,
         0},
        {"a header cut short", FromText("ID3\x03"), 0, {Form::None, 0, false, 0}, 0, 0},
        {"no tag", audio, 0, {Form::None, 0, false, 0}, 3, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        WriteFile(file, c.file);
        EXPECT_EQ(modID3::ID3v2TagSize(file), c.tagSize);

        const ID3v2Extent extent = ID3v2ExtentOf(c.file);
        EXPECT_EQ(extent.form, c.extent.form);
        EXPECT_EQ(extent.version, c.extent.version);
        EXPECT_EQ(extent.footer, c.extent.footer);
        EXPECT_EQ(extent.size, c.extent.size);

        ID3Tag tag;
        EXPECT_EQ(tag.GetMP3Info(file), c.layer ? 0 : kTypeMismatch);
        EXPECT_EQ(tag.MP3Info().layer, c.layer);
        EXPECT_EQ(tag.MP3Info().audioStart, c.audioStart);
    }
}

TEST(ID3v2Header, FooterOfATagAtTheEndEndsTheAudio)
{
    const Bytes audio = Concat({FrameHeaderBuilder().stream(2), Repeat(0, 10'000)});
    Bytes notSyncSafe = ID3v2TagWithFooter(100);
    notSyncSafe.back() = 0x80;
    const Bytes longTag = ID3v2TagWithFooter(100'000);
    const Bytes longTagEnd(longTag.end() - 100, longTag.end());
    struct Case {
        const char* name;
        Bytes tail;
        std::int64_t audioEnd;
    } cases[] = {
        {"2.4 tag with its footer", ID3v2TagWithFooter(500), static_cast<std::int64_t>(audio.size())},
        {"a footer whose size is not syncsafe", notSyncSafe, static_cast<std::int64_t>(audio.size()) + 100},
        {"a footer that claims more than the file holds", longTagEnd, static_cast<std::int64_t>(audio.size()) + 100},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        WriteFile(file, Concat({audio, c.tail}));
        ID3Tag tag;
        ASSERT_EQ(tag.GetMP3Info(file), 0);
        EXPECT_EQ(tag.MP3Info().audioEnd, c.audioEnd);
    }
}

TEST(ID3v1Trailer, IsWhereGetID3v1TagReadsIt)
{
    const Bytes trailer = ID3v1Trailer("Song");
    Bytes lowerCase = trailer;
    lowerCase[0] = 't';
    struct Case {
        const char* name;
        Bytes last;
        std::int64_t fileSize;
        bool trailer;
    } cases[] = {
        {"in the shortest file", trailer, kShortestFileWithTrailer, true},
        {"in a file a byte shorter", trailer, kShortestFileWithTrailer - 1, false},
        {"lower-case tag", lowerCase, 1000, false},
        {"fewer than 128 bytes", Bytes(trailer.begin(), trailer.end() - 1), 1000, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsID3v1Trailer(c.last, c.fileSize), c.trailer);
        if (c.last.size() != kID3v1TrailerSize)
            continue;
        const std::string file = dir.file("song.mp3");
        WriteFile(file, Concat({Repeat(0, static_cast<std::size_t>(c.fileSize) - kID3v1TrailerSize), c.last}));
        ID3Tag tag;
        const std::int32_t r = tag.GetID3v1Tag(file);
        EXPECT_EQ(r, c.fileSize < kShortestFileWithTrailer ? kFileTooShort : c.trailer ? 2 : 1);
    }
}

} // namespace
} // namespace kestrel::test
