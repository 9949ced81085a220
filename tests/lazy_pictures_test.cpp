// ID3Tag::LazyPicturesV2: large pictures and objects listed at the read, their
// data read from the file when first asked, only while the file is still the
// one read; updates of such a read keep every byte of the file's pictures.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "io/UnchangedFileRange.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

// A PNG of 4x4 pixels followed by `extra` bytes that differ from their
// neighbours: a decodable picture of any size.
Bytes LargeImage(const TempDir& dir, std::size_t extra, std::uint8_t seed)
{
    // The seed is part of the PNG's file name, so images made with different seeds in one folder
    // do not overwrite each other.
    const std::string png = dir.file("image" + std::to_string(seed) + ".png");
    MakeImage(png);
    return Concat({ReadFile(png), Numbered(extra, seed)});
}

// Gives a complete zlib stream. compressBound sets the largest size the buffer can need, compress2
// writes the size really used back through `size`, and the resize cuts off the rest.
Bytes StoredDeflate(const Bytes& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    // Level 0 stores the bytes: the frame stays as large as its picture.
    EXPECT_EQ(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 0), Z_OK);
    out.resize(size);
    return out;
}

// The fields before the data are the encoding byte, MIME type, file name and description. In
// Latin-1 one zero byte ends each text. GEO and GEOB share this layout, so MakeSong uses the body
// for every version.
Bytes ObjectBody(const Bytes& data)
{
    return Concat(
        {{kLatin1}, FromText("application/x-test"), {0}, FromText("f.bin"), {0}, FromText("object"), {0}, data});
}

// The major version with the frame IDs it uses for the same content: 2.2 has IDs of three
// characters, 2.3 and 2.4 have four.
struct Version {
    int major;
    const char* title;
    const char* picture;
    const char* object;
};
// The tests pick entries by position, [1] for 2.3 and [2] for 2.4, so the order must stay.
constexpr Version kVersions[] = {{2, "TT2", "PIC", "GEO"}, {3, "TIT2", "APIC", "GEOB"}, {4, "TIT2", "APIC", "GEOB"}};

// A song whose tag holds a title, a large and a small picture and a large
// object; the large picture's data starts at `pictureData` in the file.
struct Song {
    std::string path;
    Bytes picture;
    Bytes object;
    // Counted from the start of the file, not of the tag or frame, so that RewriteByteAt can use
    // it directly.
    std::size_t pictureData = 0;
};

// `pictureFlags` goes to the large picture's frame only, and its bits are those of the song's own
// version. The file name holds only the major version, so a second song of that version in the
// same folder replaces the first.
Song MakeSong(const TempDir& dir, const Version& v, std::uint16_t pictureFlags = 0, bool wholeTagUnsynchronised = false)
{
    // The sizes matter: 70000 and 40000 extra bytes make the picture and object large enough to be
    // left in the file by a lazy read, while the small picture, with 10, is read at once.
    Song song{dir.file("song" + std::to_string(v.major) + ".mp3"), LargeImage(dir, 70000, 3), Numbered(40000, 9)};
    const Bytes small = LargeImage(dir, 10, 5);
    // A 2.2 picture has a three-character image format where later versions have a MIME type. Both
    // pictures get type 3, so only the description tells them apart, and PictureNamed searches by
    // it.
    const auto pictureBody = [&](const Bytes& data, const std::string& description) {
        return v.major == 2 ? Picture22Body(kLatin1, "PNG", 3, description, data)
                            : PictureBody(kLatin1, "image/png", 3, description, data);
    };
    ID3v2Builder tag(v.major);
    tag.frame(v.title, TextBody(kLatin1, "Title"));
    const Bytes large = pictureBody(song.picture, "front");
    // & binds before &&, so this tests the bit and then the version, as 2.3 and 2.4 lay out their
    // frame flags differently. A compressed 2.3 frame starts with its decompressed size as four
    // plain big-endian bytes, followed by the zlib stream.
    if (pictureFlags & kV23Compressed && v.major == 3)
        tag.frame(v.picture, Concat({BigEndian(large.size(), 4), StoredDeflate(large)}), kV23Compressed);
    else if (pictureFlags & kV24Unsynchronised)
        tag.frame(v.picture, Unsynchronise(large), kV24Unsynchronised);
    else
        tag.frame(v.picture, large, pictureFlags);
    tag.frame(v.picture, pictureBody(small, "small")).frame(v.object, ObjectBody(song.object)).padding(512);
    if (wholeTagUnsynchronised)
        tag.unsynchronised();
    const Bytes built = tag.build();
    const Bytes file = Concat({built, AudioFrames(20)});
    WriteFile(song.path, file);
    // The data follows the MIME type (or image format), type and description.
    const Bytes marker(song.picture.begin(), song.picture.begin() + 16);
    // Every PNG starts with the same 16 bytes (signature, then length and name of the IHDR chunk),
    // so the search finds whichever picture comes first. That is the large one only because its
    // frame is added before the small one's. Those bytes hold no 0xFF, so unsynchronisation leaves
    // them as they are.
    song.pictureData =
        static_cast<std::size_t>(std::search(file.begin(), file.end(), marker.begin(), marker.end()) - file.begin());
    return song;
}

// Compares descriptions only and asks for no picture data, so a test can hold a picture whose data
// is still in the file. Gives the first match, or null when there is none.
std::shared_ptr<PictureV2> PictureNamed(ID3Tag& tag, const std::string& description)
{
    for (const auto& p : *tag.PicturesV2())
        if (p->Description() == description)
            return p;
    return nullptr;
}

// Gives the first frame with this ID, or null. A song holds two picture frames, so this suits the
// title and the object; pictures are better found by description.
std::shared_ptr<FrameV2> FrameWithId(ID3Tag& tag, const std::string& id)
{
    for (const auto& f : *tag.FramesV2())
        if (f->ID() == id)
            return f;
    return nullptr;
}

ID3Tag LazyRead(const std::string& path)
{
    ID3Tag tag;
    // Set before the read, because it decides what the read leaves in the file.
    tag.LazyPicturesV2(true);
    // The result is 2 for tags of 2.2, 2.3 and 2.4 alike, so it does not tell the minor version.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(tag.GetID3v2Tag(path), 2);
    return tag;
}

// Writes one byte into the file and moves its modification time: the
// file is another version of itself.
void RewriteByteAt(const std::string& path, std::size_t offset)
{
    // Taken before the write, so that the new time is counted from the one that a reader of the
    // file has seen.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::uint8_t byte = 0xAA;
    EXPECT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(offset)), 1);
    // Overwriting one byte keeps the size, and a write soon after the file was made could fall
    // into the same tick of the file system's clock. A full second on top of the old modification
    // time makes the difference certain; the access time is put back.
    timespec times[2] = {before.st_atim, before.st_mtim};
    times[1].tv_sec += 1;
    EXPECT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

TEST(LazyPictures, ListsLargeDataWithSizesAndReadsItAsAnEagerReadDoes)
{
    TempDir dir;
    for (const Version& v : kVersions) {
        SCOPED_TRACE(v.major);
        const Song song = MakeSong(dir, v);
        ID3Tag eager;
        ASSERT_EQ(eager.GetID3v2Tag(song.path), 2);
        ID3Tag lazy = LazyRead(song.path);
        EXPECT_TRUE(lazy.LazyPicturesV2());

        // Sizes and fields before any data is asked for.
        ASSERT_EQ(lazy.PicturesV2()->Count(), eager.PicturesV2()->Count());
        ASSERT_EQ(lazy.FramesV2()->Count(), eager.FramesV2()->Count());
        // Size counts the image bytes alone, without the frame's header, MIME type or description.
        EXPECT_EQ(PictureNamed(lazy, "front")->Size(), static_cast<std::int32_t>(song.picture.size()));
        for (std::int32_t i = 1; i <= eager.FramesV2()->Count(); ++i) {
            // The collections count from 1 and take their index as a Value.
            const auto a = eager.FramesV2()->Item(Value(i)), b = lazy.FramesV2()->Item(Value(i));
            EXPECT_EQ(b->ID(), a->ID());
            EXPECT_EQ(b->Size(), a->Size()) << a->ID();
            EXPECT_EQ(b->DataSize(), a->DataSize()) << a->ID();
        }
        // The title is asked for as TIT2 in the 2.2 song too, where the frame in the file is TT2.
        EXPECT_EQ(lazy.GetFrameV2("TIT2").text(), "Title");

        for (const char* description : {"front", "small"}) {
            const auto a = PictureNamed(eager, description), b = PictureNamed(lazy, description);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(b->MIMEType(), a->MIMEType());
            EXPECT_EQ(b->PictureType(), a->PictureType());
            EXPECT_EQ(b->Bytes(), a->Bytes());
            EXPECT_EQ(b->BytesView().ToBytes(), a->Bytes());
            ASSERT_NE(b->Picture(), nullptr);
            // The image is 4 pixels wide; the numbered bytes after the PNG's end do not keep it
            // from being decoded.
            EXPECT_EQ(b->Picture()->width, 4);
        }
        // Compared with the bytes that went into the file, since two reads that were wrong in the
        // same way would still agree with each other.
        EXPECT_EQ(PictureNamed(lazy, "front")->Bytes(), ByteString(song.picture.begin(), song.picture.end()));
        const auto object = FrameWithId(lazy, v.object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Data(), ByteString(song.object.begin(), song.object.end()));
        // Data is the object alone, while Body also has the encoding, MIME type, file name and
        // description before it, so a lazy read must put both parts together again.
        EXPECT_EQ(object->Body(), FrameWithId(eager, v.object)->Body());
    }
}

TEST(LazyPictures, FileChangedSinceTheReadGivesAnErrorNeverOtherBytes)
{
    struct Case {
        const char* name;
        void (*change)(const Song& song);
    };
    const Case cases[] = {
        {"a byte of the picture rewritten", [](const Song& s) { RewriteByteAt(s.path, s.pictureData + 100); }},
        {"cut short", [](const Song& s) { ASSERT_EQ(::truncate(s.path.c_str(), 2000), 0); }},
        {"another file put in its place",
         [](const Song& s) {
             // The new file has the same bytes under the same name but is another file on disk.
             // Equal content is not enough: the read must still give an error.
             const std::string other = s.path + ".new";
             WriteFile(other, ReadFile(s.path));
             ASSERT_EQ(std::rename(other.c_str(), s.path.c_str()), 0);
         }},
        {"removed", [](const Song& s) { ASSERT_EQ(::unlink(s.path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Song song = MakeSong(dir, kVersions[1]);
        ID3Tag eager;
        ASSERT_EQ(eager.GetID3v2Tag(song.path), 2);
        ID3Tag lazy = LazyRead(song.path);
        // Both are fetched before the change and no data is asked for yet, so the calls below are
        // the first to go to the file.
        const auto picture = PictureNamed(lazy, "front");
        const auto object = FrameWithId(lazy, "GEOB");
        ASSERT_TRUE(picture && object);
        c.change(song);

        EXPECT_EQ(picture->Size(), static_cast<std::int32_t>(song.picture.size()));
        // A removed file cannot be opened at all, which is a different error from a file that
        // opens but is no longer the one read.
        const std::int32_t expected = std::string(c.name) == "removed" ? kFileNotFound : kPathFileAccessError;
        EXPECT_EQ(ErrorOf([&] { picture->Bytes(); }), expected);
        EXPECT_EQ(ErrorOf([&] { picture->BytesView(); }), expected);
        EXPECT_EQ(ErrorOf([&] { picture->Picture(); }), expected);
        // The object fails even when the rewritten byte lies in the picture, because the check is
        // on the file as a whole and not on the range asked for.
        EXPECT_EQ(ErrorOf([&] { object->Data(); }), expected);
        // What was read whole is there as it was.
        EXPECT_EQ(PictureNamed(lazy, "small")->Bytes(), PictureNamed(eager, "small")->Bytes());
        // The eager tag holds its own copy of the data and does not depend on what became of the
        // file.
        EXPECT_EQ(PictureNamed(eager, "front")->Bytes(), ByteString(song.picture.begin(), song.picture.end()));
    }
}

// Such data does not stand in the file as the client gets it, so no range of the file could be
// handed out later.
TEST(LazyPictures, FramesAndTagsThatMustBeDecodedAreReadWhole)
{
    struct Case {
        const char* name;
        Version version;
        std::uint16_t flags;
        bool tagUnsynchronised;
    };
    const Case cases[] = {
        {"compressed frame", kVersions[1], kV23Compressed, false},
        {"unsynchronised frame", kVersions[2], kV24Unsynchronised, false},
        {"unsynchronised tag", kVersions[1], 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Song song = MakeSong(dir, c.version, c.flags, c.tagUnsynchronised);
        ID3Tag lazy = LazyRead(song.path);
        // The last byte belongs to the audio, so the tag stays intact but the file counts as
        // changed. A picture still waiting to be read would now give an error; getting its bytes
        // shows that they were read with the tag.
        RewriteByteAt(song.path, ReadFile(song.path).size() - 1);
        const auto picture = PictureNamed(lazy, "front");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Bytes(), ByteString(song.picture.begin(), song.picture.end()));
    }
}

TEST(LazyPictures, SnapshotsThroughALazyTagListSizesAndReadDataWhenAsked)
{
    TempDir dir;
    const Song song = MakeSong(dir, kVersions[2]);
    ID3Tag tag;
    tag.LazyPicturesV2(true);
    FileSnapshot snapshot;
    // Success is 0 here, unlike the 2 that GetID3v2Tag gives.
    ASSERT_EQ(ReadFileSnapshot(tag, song.path, snapshot), 0);
    ASSERT_TRUE(snapshot.tag);
    ASSERT_EQ(snapshot.tag->pictures.size(), 2u);
    EXPECT_EQ(snapshot.tag->pictures[0].size, static_cast<std::int32_t>(song.picture.size()));
    std::shared_ptr<const FrameV2> picture, object;
    for (const FileSnapshot::Frame& frame : snapshot.tag->frames) {
        // The song has two APIC frames. Keeping the first gives the large one, whose data is still
        // in the file.
        if (frame.frame->ID() == "APIC" && !picture)
            picture = frame.frame;
        if (frame.frame->ID() == "GEOB")
            object = frame.frame;
    }
    ASSERT_TRUE(picture && object);
    EXPECT_EQ(picture->DataSize(), static_cast<std::int32_t>(song.picture.size()));
    // The object must be read before the file is changed below, since after that its data would
    // give an error too.
    EXPECT_EQ(object->Data(), ByteString(song.object.begin(), song.object.end()));
    RewriteByteAt(song.path, song.pictureData + 10);
    EXPECT_EQ(ErrorOf([&] { picture->Data(); }), kPathFileAccessError);
}

// A lazy read of the file gives what a whole read gives, frame by frame.
void ExpectSameAsWholeRead(const std::string& path)
{
    ID3Tag eager;
    ID3Tag lazy;
    lazy.LazyPicturesV2(true);
    // The results need only be equal, not successful, so files without a readable tag can be
    // compared as well.
    ASSERT_EQ(lazy.GetID3v2Tag(path), eager.GetID3v2Tag(path));
    ASSERT_EQ(lazy.TruncatedV2(), eager.TruncatedV2());
    const auto wholeFrames = eager.FramesV2(), lazyFrames = lazy.FramesV2();
    // Either both reads give a list of frames or neither does; with none there is nothing more to
    // compare.
    ASSERT_EQ(wholeFrames == nullptr, lazyFrames == nullptr);
    if (!wholeFrames)
        return;
    ASSERT_EQ(lazyFrames->Count(), wholeFrames->Count());
    for (std::int32_t i = 1; i <= wholeFrames->Count(); ++i) {
        const auto a = wholeFrames->Item(Value(i)), b = lazyFrames->Item(Value(i));
        SCOPED_TRACE(a->ID());
        EXPECT_EQ(b->ID(), a->ID());
        EXPECT_EQ(b->Size(), a->Size());
        // Asking for the body makes the lazy frame read its data, so the size is compared before
        // this. EXPECT_TRUE on == keeps a failure from printing whole pictures.
        EXPECT_TRUE(b->Body() == a->Body());
    }
    ASSERT_EQ(lazy.PicturesV2()->Count(), eager.PicturesV2()->Count());
    for (std::int32_t i = 1; i <= eager.PicturesV2()->Count(); ++i) {
        const auto a = eager.PicturesV2()->Item(Value(i)), b = lazy.PicturesV2()->Item(Value(i));
        EXPECT_EQ(b->Description(), a->Description());
        EXPECT_EQ(b->Size(), a->Size());
        EXPECT_TRUE(b->Bytes() == a->Bytes());
    }
}

TEST(LazyPictures, TagsOfEveryLayoutReadAsAWholeReadReadsThem)
{
    TempDir dir;
    const Bytes cover = Concat({LargeImage(dir, 40000, 1)});
    const Bytes picture = PictureBody(kLatin1, "image/png", 3, "front", cover);
    // Here the 5000 characters of the description push the start of the image data far into the
    // frame.
    const Bytes longDescription = PictureBody(kLatin1, "image/png", 3, std::string(5000, 'd'), cover);
    // Stands behind the picture in the case with plain sizes: if the picture's size were taken
    // wrongly, the reader would not arrive at this frame.
    const Bytes title = FrameBytes(4, "TIT2", 0, TextBody(kLatin1, "Title"));
    struct Case {
        const char* name;
        Bytes tag;
    };
    // 0x10 is the 2.4 header flag that announces a footer. The tag is built first because Footer
    // makes the footer from the finished tag.
    const Bytes footed =
        ID3v2Builder(4).frame("TIT2", TextBody(kLatin1, "T")).frame("APIC", picture).headerFlags(0x10).build();
    // Version 2.4 sizes carry seven bits a byte, and from 128 up a plain size reads differently:
    // 40000 is 00 00 9C 40 in plain form, but seven bits a byte would make it 28 * 128 + 64 =
    // 3648. The picture is over that limit, so the case with plain sizes does tell the two apart.
    const std::vector<Case> cases = {
        {"2.4 with its footer", Concat({footed, Footer(footed)})},
        {"2.4 with a footer flag but none", ID3v2Builder(4).frame("APIC", picture).headerFlags(0x10).build()},
        {"2.3 with an extended header",
         ID3v2Builder(3).headerFlags(0x40).raw(ExtendedHeaderV23(0)).frame("APIC", picture).build()},
        {"junk after the frames", ID3v2Builder(3).frame("APIC", picture).raw(FromText("junk")).padding(10).build()},
        {"0xFF padding", ID3v2Builder(3).frame("APIC", picture).raw(Repeat(0xFF, 30)).build()},
        {"a description longer than the fields read", ID3v2Builder(3).frame("APIC", longDescription).build()},
        {"a picture without a terminated description",
         ID3v2Builder(3).frame("APIC", Concat({{kLatin1}, FromText("image/png"), {0, 3}, Repeat('x', 20000)})).build()},
        {"a size that runs past the tag",
         ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "T")).frameWithSize("APIC", picture, 900000).build()},
        {"a tag that runs past the file", ID3v2Builder(3).frame("APIC", picture).declaredSize(5000000).build()},
        {"iTunes' plain sizes in 2.4",
         Concat({ID3v2Builder(4)
                     .raw(FrameHeader(3, "APIC", static_cast<std::uint32_t>(picture.size())))
                     .raw(picture)
                     .raw(title)
                     .padding(64)
                     .build()})},
        {"2.4 with a data length indicator",
         ID3v2Builder(4)
             .frame("APIC", Concat({SynchSafe(static_cast<std::uint32_t>(picture.size())), picture}), kV24DataLength)
             .build()},
        {"a picture frame of size 0 and a large object",
         ID3v2Builder(3).frameWithSize("APIC", {}, 0).frame("GEOB", ObjectBody(cover)).build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One path serves all cases. Each case writes the file anew, and both tags are read after
        // that.
        const std::string path = dir.file("layout.mp3");
        WriteFile(path, Concat({c.tag, AudioFrames(5)}));
        ExpectSameAsWholeRead(path);
    }
}

TEST(LazyPictures, PeerFilesReadAsAWholeReadReadsThem)
{
    std::string folder;
    // The folder is filled in for the skip message, so someone without these files learns where
    // they were looked for.
    const std::vector<std::string> files = PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files at " << folder;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectSameAsWholeRead(file);
    }
}

TEST(LazyPictures, ReadsOfTheRangeCheckTheFrameHeaderWhereItWas)
{
    TempDir dir;
    const std::string path = dir.file("plain.bin");
    WriteFile(path, FromText("headerDATA"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The file is not touched after this, so the identity fits in every call below and each error
    // comes from the header or the length.
    const modID3::FileIdentity identity = modID3::IdentityOf(status);
    const Bytes head = FromText("header");
    // The six header bytes at offset 0 are compared, then the four bytes after them, at 6 to 9,
    // are returned.
    EXPECT_EQ(modID3::ReadUnchangedRange(path, identity, 0, head, 4), ByteString({'D', 'A', 'T', 'A'}));
    EXPECT_EQ(ErrorOf([&] { modID3::ReadUnchangedRange(path, identity, 0, FromText("HEADER"), 4); }),
              kPathFileAccessError);
    // From offset 1 the six bytes are "eaderD", which is not the header expected.
    EXPECT_EQ(ErrorOf([&] { modID3::ReadUnchangedRange(path, identity, 1, head, 3); }), kPathFileAccessError);
    // Data from 6 with length 5 would end at 11, but the file has 10 bytes; the call gives an
    // error instead of a shorter result.
    EXPECT_EQ(ErrorOf([&] { modID3::ReadUnchangedRange(path, identity, 0, head, 5); }), kPathFileAccessError);
}

// mutagen writes the tag; a lazy read, an update, mutagen reads it back.
constexpr const char* kMutagenPictures = R"(
import sys
from mutagen.id3 import ID3, TIT2, APIC
t = ID3()
t.add(TIT2(encoding=3, text=['Old']))
data = bytes((i * 7 + int(sys.argv[2])) % 251 for i in range(1 << 20))
t.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='cover', data=data))
t.add(APIC(encoding=1, mime='image/png', type=4, desc='back', data=data[:30000]))
t.save(sys.argv[1], v2_version=int(sys.argv[3]))
)";

// Repeats the formula of the Python script and must change together with it. With seed 1 the bytes
// start 1, 8, 15, and at i = 36 the sum 253 wraps to 2. Seeds 1 and 2 differ at every position, so
// a mix of old and new data cannot pass. The result is hex because the listing gives picture data
// that way.
std::string MutagenPictureData(int seed, std::size_t size)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return Hex(data);
}

TEST(LazyPictures, UpdatesOfALazyReadKeepEveryPictureByteAsMutagenReadsIt)
{
    struct Case {
        const char* name;
        bool pictureChanged;    // the client changes the cover's description
        bool fileChangedBefore; // mutagen rewrites the pictures before the update
    };
    const Case cases[] = {
        {"title only", false, false},
        {"picture description", true, false},
        {"file rewritten by mutagen before the update", false, true},
        // The changed picture's data can no longer be read as it was.
        {"picture description, file rewritten before the update", true, true},
    };
    for (const char* version : {"3", "4"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " v2." + version);
            TempDir dir;
            // The script takes the file name, the seed and the minor version, in that order. Seed
            // 1 marks the data that the lazy read finds.
            const std::string song = MutagenTaggedFile(dir, kMutagenPictures, {"1", version});
            ID3Tag tag = LazyRead(song);
            tag.SetFrameV2("TIT2", Value("New"));
            if (c.pictureChanged)
                PictureNamed(tag, "cover")->Description("cover 2");
            if (c.fileChangedBefore) {
                // The same script with seed 2 writes pictures of the same descriptions and lengths
                // but with other bytes, and the old title again.
                ASSERT_EQ(RunPython(kMutagenPictures, {song, "2", version}).status, 0);
            }
            if (c.pictureChanged && c.fileChangedBefore) {
                // Taken after mutagen's rewrite, so the comparison shows that the failed update
                // wrote nothing.
                const Bytes before = ReadFile(song);
                EXPECT_EQ(ErrorOf([&] { tag.UpdateID3v2Tag(song); }), kPathFileAccessError);
                EXPECT_TRUE(ReadFile(song) == before);
                continue;
            }
            ASSERT_EQ(tag.UpdateID3v2Tag(song), 0);

            // Pictures the client did not change are kept as the file holds them at the update,
            // not as they were at the lazy read. After mutagen's rewrite that is the data of seed
            // 2.
            const int seed = c.fileChangedBefore ? 2 : 1;
            const nlohmann::json dump = MutagenListing(song);
            std::map<std::string, std::string> pictures;
            std::string title;
            for (const nlohmann::json& frame : dump["frames"]) {
                if (frame["id"] == "APIC")
                    pictures[frame["desc"].get<std::string>()] = frame["data"].get<std::string>();
                if (frame["id"] == "TIT2")
                    title = frame["texts"][0].get<std::string>();
            }
            EXPECT_EQ(title, "New");
            // Counts by description: a changed cover written beside the old one, instead of in its
            // place, would make three.
            ASSERT_EQ(pictures.size(), 2u);
            EXPECT_TRUE(pictures[c.pictureChanged ? "cover 2" : "cover"] == MutagenPictureData(seed, 1 << 20));
            EXPECT_TRUE(pictures["back"] == MutagenPictureData(seed, 30000));
            // The object stands for the tag as written, with all its data.
            const auto cover = PictureNamed(tag, c.pictureChanged ? "cover 2" : "cover");
            ASSERT_NE(cover, nullptr);
            // The update has itself changed the file since the lazy read, so this data can be had
            // only if the tag now goes by the file as written. After mutagen's rewrite it gives
            // seed 2, which the first read never saw.
            EXPECT_TRUE(Hex(cover->Bytes()) == MutagenPictureData(seed, 1 << 20));
        }
    }
}

} // namespace
} // namespace kestrel::test
