// ID3Tag::GetID3v1v2TagFromBytes and UpdatedFileBytes: a file's content held
// in memory is read and updated as the file itself would be. The reference
// is the read and the update of a file of the same bytes.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <functional>
#include <tuple>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// What a read shows: the trailer, every frame with its body, the stream.
using Seen = std::tuple<bool, std::string, std::int32_t, std::vector<std::pair<std::string, ByteString>>, int, double,
                        std::int32_t>;

// Flattens a tag object into one tuple, so a single EXPECT_EQ compares two reads at once. Frames
// go in as listed, so a different frame order counts as a difference too.
Seen SeenIn(ID3Tag& tag)
{
    std::vector<std::pair<std::string, ByteString>> frames;
    const auto listing = tag.FramesV2();
    for (const auto& f : *listing)
        frames.emplace_back(f->ID(), f->Body());
    const MP3Info info = tag.MP3Info();
    return {tag.TagPresentV1(), tag.TitleV1(), tag.TagVersionV2(), frames, static_cast<int>(info.version),
            info.length,        tag.FileSize()};
}

// The tag says "Title" and the trailer says "Old title", so a read that mixed up the two would
// show. The 32 bytes of padding leave room for a small edit but not for the 3000-character TCOM of
// kUpdates, which makes the tag grow.
Bytes TaggedSong(int version)
{
    return Concat({ID3v2Builder(version)
                       .frame("TIT2", TextBody(kLatin1, "Title"))
                       .frame("TPE1", TextListBody(kLatin1, {"Ann", "Bob"}))
                       .frame("PRIV", Concat({FromText("owner"), Bytes{0, 1, 2}}))
                       .padding(32)
                       .build(),
                   AudioFrames(6), ID3v1Trailer("Old title")});
}

struct SourceCase {
    const char* name;
    Bytes bytes;
};

// The last source has neither audio nor trailer, and both tests that loop over this table look at
// its size: the read test takes its reference from GetID3v2Tag, the update test skips it.
const SourceCase kSources[] = {
    {"audio alone", AudioFrames(6)},
    {"an ID3v2.3 tag and a trailer", TaggedSong(3)},
    {"an ID3v2.4 tag and a trailer", TaggedSong(4)},
    {"a trailer alone", Concat({AudioFrames(6), ID3v1Trailer("Only v1")})},
    {"too short for a trailer", Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "T")).build()})},
};

TEST(FileBytes, ReadsWhatAReadOfTheFileReads)
{
    TempDir dir;
    for (const SourceCase& c : kSources) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        WriteFile(file, c.bytes);
        // SeenIn takes in the stream's version and length in both passes, so what a read without
        // info leaves there must agree as well.
        for (bool withInfo : {false, true}) {
            // New objects for each pass, so nothing kept from an earlier read can make the two
            // agree.
            ID3Tag byName, byBytes;
            // GetID3v1v2Tag stops at a file too short for a trailer; the
            // bytes of one still have their ID3v2 tag read, as GetID3v2Tag reads it.
            const std::int32_t r = c.bytes.size() < kShortestFileWithTrailer ? byName.GetID3v2Tag(file, withInfo)
                                                                             : byName.GetID3v1v2Tag(file, withInfo);
            EXPECT_EQ(byBytes.GetID3v1v2TagFromBytes(c.bytes, withInfo), r);
            EXPECT_EQ(SeenIn(byBytes), SeenIn(byName));
            // Not part of Seen, so it is checked by itself: reading from memory leaves no pending
            // copy behind.
            EXPECT_EQ(byBytes.PendingCopy(), "");
        }
    }
}

struct UpdateCase {
    const char* name;
    // Run twice per case, on the object read by name and on the one read from bytes, so it must
    // depend on nothing but the tag it is given.
    std::function<void(ID3Tag&)> change;
    bool v1; // the trailer updated too
};

const UpdateCase kUpdates[] = {
    {"a title", [](ID3Tag& t) { t.SetFrameV2("TIT2", Value(std::string("New title"))); }, false},
    {"a frame that outgrows the padding", [](ID3Tag& t) { t.SetFrameV2("TCOM", Value(std::string(3000, 'c'))); },
     false},
    {"every frame removed",
     [](ID3Tag& t) {
         // These are the three ids that TaggedSong writes. On a source without a tag there is
         // nothing to remove, and both ways of updating must still agree on the result.
         for (const char* id : {"TIT2", "TPE1", "PRIV"})
             t.RemoveFramesV2(id);
     },
     false},
    {"converted to ID3v2.4", [](ID3Tag& t) { t.UpdateVersionV2(4); }, false},
    {"the trailer's title and genre",
     [](ID3Tag& t) {
         t.TitleV1("Trailer title");
         t.ClearGenreV1();
     },
     true},
    {"the trailer's track, the tag's artist",
     [](ID3Tag& t) {
         // Changes the trailer and the tag in one case, so a v1 update has to carry both.
         t.TrackV1(9);
         t.SetTextsV2("TPE1", {"Cy", "Di"});
     },
     true},
};

TEST(FileBytes, UpdatedBytesAreWhatTheUpdateOfTheFileWrites)
{
    TempDir dir;
    for (const SourceCase& source : kSources) {
        // The reference read by GetID3v1v2Tag stops at such a file, which leaves no updated file
        // to compare with.
        if (source.bytes.size() < kShortestFileWithTrailer)
            continue;
        for (const UpdateCase& c : kUpdates) {
            SCOPED_TRACE(std::string(source.name) + ", " + c.name);
            const std::string file = dir.file("song.mp3");
            // Written again for every change, because the update by name in the previous pass
            // altered this same file.
            WriteFile(file, source.bytes);
            ID3Tag byName, byBytes;
            // An assertion, since comparing the updates means nothing if the two objects start
            // from different reads.
            ASSERT_EQ(byName.GetID3v1v2Tag(file), byBytes.GetID3v1v2TagFromBytes(source.bytes));
            c.change(byName);
            c.change(byBytes);
            // c.v1 picks the file update here and is passed to UpdatedFileBytes below, so both
            // sides cover the same tags.
            ASSERT_EQ(c.v1 ? byName.UpdateID3v1v2Tag(file) : byName.UpdateID3v2Tag(file), 0);
            const ByteString updated = byBytes.UpdatedFileBytes(source.bytes, c.v1);
            EXPECT_EQ(Hex(updated), Hex(ReadFile(file)));
            // Rendering in memory must report the same dropped frames as the file update, which
            // matters most for the conversion to ID3v2.4.
            EXPECT_EQ(byBytes.DroppedFramesV2(), byName.DroppedFramesV2());
            // Compared with empty text rather than with byName, since only byName has written a
            // file.
            EXPECT_EQ(byBytes.LastWriteV2(), "");
            // The object stands for what it rendered: a second render changes nothing.
            EXPECT_EQ(Hex(byBytes.UpdatedFileBytes(updated, c.v1)), Hex(updated));
        }
    }
}

struct RefusalCase {
    const char* name;
    Bytes bytes;
    bool mp3FilesOnly;
    bool v1;
    std::int32_t error;
};

TEST(FileBytes, RefusedContentLeavesTheObjectAsItWas)
{
    const Bytes text = FromText(std::string(400, 'x'));
    // The third header's size bytes 0x7F, 0x7F are synchsafe: 127 * 128 + 127 = 16383 bytes
    // declared, with just one audio frame behind them. The fourth case has 100 bytes where an
    // ID3v1 trailer alone takes 128.
    const RefusalCase cases[] = {
        {"no audio and no tag under MP3FilesOnly", text, true, false, kTypeMismatch},
        {"an ID3v2 header that is no tag's", Concat({FromText("ID3"), Bytes{9, 0, 0, 0, 0, 0, 0}, AudioFrames(3)}),
         false, false, kInvalidArgument},
        {"a tag that runs past the end", Concat({FromText("ID3"), Bytes{3, 0, 0, 0, 0, 0x7F, 0x7F}, AudioFrames(1)}),
         false, false, kDeviceIOError},
        {"a trailer in too few bytes", Bytes(100, 0), false, true, kFileTooShort},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ID3Tag tag;
        // Stays set for the second render too, which TaggedSong(3) passes because it holds both a
        // tag and audio.
        tag.MP3FilesOnly(c.mp3FilesOnly);
        // One change is left pending in the tag and one in the trailer, so losing either of them
        // at the refusal shows below.
        tag.SetFrameV2("TIT2", Value(std::string("Pending")));
        tag.TitleV1("Pending");
        EXPECT_EQ(ErrorOf([&] { (void)tag.UpdatedFileBytes(c.bytes, c.v1); }), c.error);
        // The changes are still pending: good bytes take them.
        const ByteString updated = tag.UpdatedFileBytes(TaggedSong(3), true);
        // A separate object, so the values checked come from the rendered bytes and not from what
        // tag still holds.
        ID3Tag reread;
        reread.GetID3v1v2TagFromBytes(updated);
        EXPECT_EQ(reread.GetFrameV2("TIT2"), Value(std::string("Pending")));
        EXPECT_EQ(reread.TitleV1(), "Pending");
    }
}

// The same read, change and render as above, but called by method name with Variant arguments. The
// result is then checked through the C++ class directly, so the two ways in must agree.
TEST(FileBytes, ReachedThroughAutomation)
{
    using automation::Variant;
    const automation::ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ByteString song = TaggedSong(3);
    // The direct read of the updated bytes below expects the same 2.
    EXPECT_EQ(tag->Call("GetID3v1v2TagFromBytes", {Variant(song)}), Variant(2));
    tag->Call("SetFrameV2", {Variant(std::string("TIT2")), Variant(std::string("Via automation"))});
    const ByteString updated = tag->Call("UpdatedFileBytes", {Variant(song)}).ToBytes();
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v1v2TagFromBytes(updated), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value(std::string("Via automation")));
}

} // namespace
} // namespace kestrel::test
