/*
 * Checks how the comment and picture collections of an ID3v2 tag behave in memory and what an
 * update then writes. The helpers build a song from COMM or APIC frames; a test edits its
 * collection, calls Update and compares what the file holds. Kept tells whether a frame the song
 * was built with was carried over as it stood, and LastWriteV2 reads "unchanged" when an update
 * had nothing to write. Collection positions start at 1, while Kept counts the built frames from
 * 0. Others cover what pictures rest on: reading files, choosing a MIME type and decoding images.
 */
#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Picture.h>
#include <kestrel/PicturesV2.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "collections/PictureFiles.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/MarkedFrames.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::CommentTexts;
using test::Entries;
using test::ErrorOf;
using test::FrameIDs;
using test::MarkedFrame;
using test::Numbered;
using test::PictureDescriptions;
using test::TempDir;
using Strings = std::vector<std::string>;

using Song = test::MarkedSong;

// Comments "text 1", "text 2", ... described "desc 1", "desc 2", ...
std::unique_ptr<Song> SongWithComments(int count)
{
    // The count runs from 1 so that the numbers in the texts match collection positions:
    // Item(Value(2)) is "text 2", whose frame is Kept(1).
    std::vector<MarkedFrame> frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back({"COMM", test::CommentBody("eng", "desc " + std::to_string(i), "text " + std::to_string(i))});
    return std::make_unique<Song>(frames);
}

// PNG pictures of that data described "pic 1", "pic 2", ...
std::unique_ptr<Song> SongWithPictures(const std::vector<ByteString>& data)
{
    // Every frame claims image/png whatever its data holds, so a test can pass bytes that are no
    // image, such as {1, 2, 3}, and still expect that MIME type until a change replaces it.
    std::vector<MarkedFrame> frames;
    for (std::size_t i = 0; i < data.size(); ++i)
        frames.push_back({"APIC", test::PictureBody("image/png", 0, "pic " + std::to_string(i + 1), data[i])});
    return std::make_unique<Song>(frames);
}

// The pictures of the file as a fresh read finds them.
std::shared_ptr<PicturesV2> PicturesOf(const std::string& file)
{
    // The tag ends with this function while callers go on reading the returned collection, so the
    // shared pointer has to keep the pictures usable without their tag.
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    return tag.PicturesV2();
}

// ---- Comments ----

TEST(CommentsV2, AddAppendsANewCommentThatTheUpdateWritesOnce)
{
    Song song({});
    auto comments = song.tag.CommentsV2();
    EXPECT_EQ(comments->Add("Hello"), "Hello");
    EXPECT_EQ(comments->Add("", "empty text"), "");
    ASSERT_EQ(comments->Count(), 2);
    const auto first = comments->Item(Value(1));
    EXPECT_EQ(first->Comment(), "Hello");
    EXPECT_EQ(first->Description(), "");
    EXPECT_EQ(comments->Item(Value(2))->Description(), "empty text");

    // A comment without text makes no frame; a second update adds no second one.
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(song.Update(), 0);
        EXPECT_EQ(FrameIDs(song.file), Strings{"COMM"});
        EXPECT_EQ(CommentTexts(song.file), Strings{"Hello"});
    }
}

TEST(CommentsV2, CommentFromFrameStandsForItsFrame)
{
    auto song = SongWithComments(1);
    const auto c = song->tag.CommentsV2()->Item(Value(1));
    EXPECT_EQ(c->Comment(), "text 1");
    EXPECT_EQ(c->Description(), "desc 1");

    // Untouched, its frame is carried over and no copy is added.
    song->tag.SetFrameV2("TIT2", Value("Title"));
    // The new TIT2 gives the update something to write; without it the file would stay as it is
    // and Kept(0) would not show that COMM survives a rewrite.
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(FrameIDs(song->file), (Strings{"COMM", "TIT2"}));
    EXPECT_TRUE(song->Kept(0));

    // An edit rewrites that frame where it stands.
    c->Comment("edited");
    // The comment object was fetched before the first update and is still tied to its frame after
    // it, so an item can be held across updates.
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(FrameIDs(song->file), (Strings{"COMM", "TIT2"}));
    EXPECT_EQ(CommentTexts(song->file), Strings{"edited"});
}

// Halves go to the even neighbour, and the two half cases need each other: 2.5 giving 2 rules out
// rounding halves up, and 1.5 giving 2 rules out cutting off the fraction. The error depends on
// the kind of value: numbers and the empty value are out of range, while text and bytes are an
// invalid argument, even "1", which is not converted to a number.
TEST(CommentsV2, ItemTakesRoundedPositionsOnly)
{
    auto song = SongWithComments(3);
    const auto comments = song->tag.CommentsV2();
    struct Case {
        const char* name;
        Value index;
        std::int32_t error; // 0: found
        const char* text;
    } cases[] = {
        {"first", Value(1), 0, "text 1"},
        {"last", Value(3), 0, "text 3"},
        {"1.4 rounds down", Value(1.4), 0, "text 1"},
        {"2.5 rounds to even", Value(2.5), 0, "text 2"},
        {"1.5 rounds to even", Value(1.5), 0, "text 2"},
        {"zero", Value(0), kIndexOutOfRange, ""},
        {"past the end", Value(4), kIndexOutOfRange, ""},
        {"negative", Value(-1), kIndexOutOfRange, ""},
        {"empty value", Value(), kIndexOutOfRange, ""},
        {"text", Value("1"), kInvalidArgument, ""},
        {"key text", Value("Comm1"), kInvalidArgument, ""},
        {"bytes", Value(ByteString{1}), kInvalidArgument, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<CommentV2> item;
        // ErrorOf yields 0 when the call throws nothing, so one comparison serves both outcomes.
        // After an error the item is still null and must not be read.
        EXPECT_EQ(ErrorOf([&] { item = comments->Item(c.index); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(item->Comment(), c.text);
        }
    }
}

TEST(CommentsV2, RemoveTakesTheFrameOfACommentFromTheTag)
{
    auto song = SongWithComments(2);
    const auto comments = song->tag.CommentsV2();
    comments->Add("mine");
    // Position 3 goes first: had position 1 been removed before it, "mine" would have moved to 2
    // and this call would be out of range.
    comments->Remove(Value(3)); // added by the client: never written
    comments->Remove(Value(1));
    ASSERT_EQ(comments->Count(), 1);
    EXPECT_EQ(comments->Item(Value(1))->Comment(), "text 2"); // shifted down
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(CommentTexts(song->file), Strings{"text 2"});
    EXPECT_EQ(FrameIDs(song->file), Strings{"COMM"});
    EXPECT_TRUE(song->Kept(1));
}

TEST(CommentsV2, FailedRemoveChangesNothing)
{
    auto song = SongWithComments(2);
    const auto comments = song->tag.CommentsV2();
    EXPECT_EQ(ErrorOf([&] { comments->Remove(Value(3)); }), kIndexOutOfRange);
    EXPECT_EQ(ErrorOf([&] { comments->Remove(Value("Comm1")); }), kInvalidArgument);
    EXPECT_EQ(comments->Count(), 2);
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(song->tag.LastWriteV2(), "unchanged");
    EXPECT_EQ(CommentTexts(song->file), (Strings{"text 1", "text 2"}));
    EXPECT_TRUE(song->Kept(0));
    EXPECT_TRUE(song->Kept(1));
}

TEST(CommentsV2, ClearRemovesEveryComment)
{
    auto song = SongWithComments(3);
    const auto comments = song->tag.CommentsV2();
    comments->Add("mine");
    comments->Clear();
    EXPECT_EQ(comments->Count(), 0);
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(FrameIDs(song->file), Strings{});
}

TEST(CommentsV2, ClearOfMoreThan32767CommentsIsOverflowAndRemovesNothing)
{
    ID3Tag tag;
    auto comments = tag.CommentsV2();
    // 32768 is one more than the largest signed 16-bit number, 32767.
    for (int i = 0; i < 32768; ++i)
        comments->Add("x");
    // The limit has to be tested before anything is removed: a loop that failed midway would leave
    // fewer than 32768 items. Removing one by hand then brings the count exactly to the limit.
    EXPECT_EQ(ErrorOf([&] { comments->Clear(); }), kOverflow);
    EXPECT_EQ(comments->Count(), 32768);
    comments->Remove(Value(1));
    comments->Clear(); // 32767 fit
    EXPECT_EQ(comments->Count(), 0);
}

TEST(CommentsV2, LetsStoreTextUnchanged)
{
    auto song = SongWithComments(1);
    auto c = song->tag.CommentsV2()->Item(Value(1));
    c->Comment("  new text\t");
    // An empty description is a value to store here, not a request to keep "desc 1"; Change of a
    // picture treats an empty description the other way.
    c->Description("");
    EXPECT_EQ(c->Comment(), "  new text\t");
    EXPECT_EQ(c->Description(), "");
    ASSERT_EQ(song->Update(), 0);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(song->file), 2);
    ASSERT_EQ(reread.CommentsV2()->Count(), 1);
    EXPECT_EQ(reread.CommentsV2()->Item(Value(1))->Comment(), "  new text\t");
    EXPECT_EQ(reread.CommentsV2()->Item(Value(1))->Description(), "");
}

TEST(CommentsV2, IterationFollowsItemOrder)
{
    auto song = SongWithComments(3);
    const auto comments = song->tag.CommentsV2();
    comments->Remove(Value(2));
    comments->Add("mine");
    std::vector<std::string> seen;
    for (const auto& c : *comments)
        seen.push_back(c->Comment());
    EXPECT_EQ(seen, (std::vector<std::string>{"text 1", "text 3", "mine"}));
}

// ---- Picture helpers ----

TEST(MIMETypeFromFileName, TakesTheLastThreeCharactersInLowerCase)
{
    // The rule looks at characters and not at dots: "cover.jpeg" gives "peg", and a name shorter
    // than three characters is used whole. Characters are counted in UTF-8: the é of the last case
    // takes two bytes, so cutting off three bytes would lose the j.
    struct Case {
        const char* name;
        const char* mimeType;
    } cases[] = {
        {"cover.jpg", "image/jpg"},
        {"cover.jpeg", "image/peg"},
        {"cover.JPG", "image/jpg"},
        {"/a/b/front.PNG", "image/png"},
        {"ab", "image/ab"},
        {"", "image/"},
        {"bild.j\xC3\xA9g", "image/j\xC3\xA9g"}, // three characters, four bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::MIMETypeFromFileName(c.name), c.mimeType);
    }
}

TEST(PictureMIMEType, SignatureFirstThenExtensionAfterLastDot)
{
    const ByteString jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    const ByteString png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0};
    const ByteString gif87 = test::FromText("GIF87a....");
    const ByteString gif89 = test::FromText("GIF89a....");
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after "RIFF" and the space, 5 bytes instead of 16, and "WEBP" would be missing.
    const ByteString webp = test::FromText(std::string("RIFF\x20\0\0\0WEBPVP8 ", 16));
    // A bitmap needs more than its two letters: the 14-byte file header is followed by the size of
    // the info header, 40 here, with its low byte at offset 14. 18 bytes just hold that four-byte
    // field.
    ByteString bmp = test::FromText("BM");
    bmp.resize(18, 0);
    bmp[14] = 40; // BITMAPINFOHEADER
    // Begins with "BM" too, but its 16 bytes end inside that size field, so the name has to
    // decide.
    const ByteString text = test::FromText("BM but only text");
    const ByteString riffWave = test::FromText(std::string("RIFF\x20\0\0\0WAVEfmt ", 16));
    // The name counts only once no signature matched. Then the text after the last dot of the
    // file's own name is taken in lower case, at any length, so "cover.jpeg" gives "jpeg" here but
    // "peg" in MIMETypeFromFileName. Without such a dot, or with nothing after it, the last three
    // characters serve instead: "cover" gives "ver" and "cover." gives "er.". A dot in a folder
    // name does not count.
    struct Case {
        const char* name;
        ByteString data;
        const char* fileName;
        const char* mimeType;
    } cases[] = {
        {"jpeg data, misleading name", jpeg, "cover.png", "image/jpeg"},
        {"png", png, "cover.jpg", "image/png"},
        {"gif87", gif87, "x", "image/gif"},
        {"gif89", gif89, "x", "image/gif"},
        {"webp", webp, "x.bin", "image/webp"},
        {"bmp", bmp, "x.bin", "image/bmp"},
        {"BM text is no bitmap", text, "notes.jpeg", "image/jpeg"},
        {"RIFF without WEBP", riffWave, "sound.wav", "image/wav"},
        {"no data, long extension", {}, "cover.jpeg", "image/jpeg"},
        {"no data, upper case", {}, "COVER.JPG", "image/jpg"},
        {"no dot", {}, "cover", "image/ver"},
        {"dot only in a folder", {}, "/music.d/cover", "image/ver"},
        {"dot at the end", {}, "cover.", "image/er."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::PictureMIMEType(c.data, c.fileName), c.mimeType);
    }
}

TEST(ReadFileData, WholeFileOrNothing)
{
    TempDir dir;
    // The zero bytes and 0xFF show that the file is read as raw bytes, with no stop at the first
    // zero and no loss of the last one.
    const Bytes content = test::Concat({test::FromText("abc"), Bytes{0, 0xFF, 0}});
    test::WriteFile(dir.file("data.bin"), content);
    test::WriteFile(dir.file("empty.bin"), {});
    EXPECT_EQ(detail::ReadFileData(dir.file("data.bin")), content);
    EXPECT_TRUE(detail::ReadFileData(dir.file("empty.bin")).empty());
    EXPECT_TRUE(detail::ReadFileData(dir.file("missing.bin")).empty());
    EXPECT_TRUE(detail::ReadFileData(dir.file("missing/below.bin")).empty());
    EXPECT_TRUE(detail::ReadFileData("").empty());
}

// A name the client gives that is there but is no regular file, or cannot
// be read, is an error of every member that reads it, as the tool says it:
// neither an empty picture added nor a missing file reported. Reading
// /dev/zero would not end, a FIFO would wait for a writer.
TEST(PictureFiles, ANameThatIsNoRegularFileIsError75)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    test::MakeImage(dir.file("locked.png"));
    ASSERT_EQ(::chmod(dir.file("locked.png").c_str(), 0), 0);
    // A named local, so it lives to the end of the test and spans every case below. A superuser is
    // not bound by mode bits, which would let the read of the locked image succeed.
    const test::PermissionsEnforced enforced;
    struct Case {
        const char* name;
        std::string fileName;
        std::int32_t error;
    } cases[] = {
        {"FIFO", dir.file("fifo"), kPathFileAccessError},
        {"device", "/dev/zero", kPathFileAccessError},
        {"folder", dir.path(), kPathFileAccessError},
        {"unreadable image", dir.file("locked.png"), kPermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { detail::ReadFileData(c.fileName); }), c.error);
        EXPECT_EQ(ErrorOf([&] { Picture::FromFile(c.fileName); }), c.error);

        auto song = SongWithPictures({{1, 2, 3}});
        const auto pictures = song->tag.PicturesV2();
        // ErrorOf gives only the number, but the message matters here too, so the exception is
        // caught by hand; ADD_FAILURE covers the case that nothing is thrown.
        try {
            pictures->Add(c.fileName, "new");
            ADD_FAILURE() << "added";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.error);
            if (c.error == kPathFileAccessError) {
                EXPECT_EQ(std::string(e.what()), c.fileName + ": not a regular file");
            }
        }
        EXPECT_EQ(pictures->Count(), 1);

        const auto p = pictures->Item(Value(1));
        // Change must fail as a whole: the new description may not be set before the file has been
        // read, or "changed" would remain next to the old data.
        EXPECT_EQ(ErrorOf([&] { p->Change(c.fileName, "changed"); }), c.error);
        EXPECT_EQ(p->Description(), "pic 1");
        EXPECT_EQ(p->Bytes(), (ByteString{1, 2, 3}));
        ASSERT_EQ(song->Update(), 0);
        EXPECT_EQ(song->tag.LastWriteV2(), "unchanged");
        EXPECT_TRUE(song->Kept(0));
    }
}

// ---- The picture service ----

TEST(Picture, DecodesEachFormatThatStbReads)
{
    TempDir dir;
    for (const char* extension : {"png", "jpg", "gif", "bmp"}) {
        SCOPED_TRACE(extension);
        const std::string name = dir.file(std::string("img.") + extension);
        test::MakeImage(name, 6, 4);
        const auto picture = Picture::FromFile(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, 6);
        EXPECT_EQ(picture->height, 4);
        ASSERT_GE(picture->channels, 1);
        // One byte per channel and no padding between rows: a decode with 3 channels gives 6 * 4 *
        // 3 = 72 bytes.
        EXPECT_EQ(picture->pixels.size(), std::size_t(6 * 4 * picture->channels));
        EXPECT_EQ(Picture::FromBytes(test::ReadFile(name))->width, 6);
    }
}

TEST(Picture, BadDataGivesNoPicture)
{
    TempDir dir;
    test::MakeImage(dir.file("img.png"), 8, 8);
    Bytes png = test::ReadFile(dir.file("img.png"));
    // The PNG signature (8 bytes) and the complete IHDR chunk (25) make 33 bytes, so 40 bytes keep
    // the whole header and stop within the start of the next chunk.
    Bytes truncated(png.begin(), png.begin() + 40);
    // A PNG header that declares 60000 x 60000 RGB pixels (10 GB) and
    // nothing behind it: refused from the header, before any allocation.
    Bytes huge(png.begin(), png.begin() + 33);
    // Bytes 16 to 19 hold the width and 20 to 23 the height, high byte first: 0xEA60 is 60000.
    huge[16] = 0, huge[17] = 0, huge[18] = 0xEA, huge[19] = 0x60;
    huge[20] = 0, huge[21] = 0, huge[22] = 0xEA, huge[23] = 0x60;
    struct Case {
        const char* name;
        ByteString data;
    } cases[] = {
        {"empty", {}},
        {"text", test::FromText("no image here")},
        {"truncated png", truncated},
        {"huge declared size", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Picture::FromBytes(c.data), nullptr);
    }
    // A missing file gives null like bad data, while a folder, a FIFO or an unreadable file raises
    // an error.
    EXPECT_EQ(Picture::FromFile(dir.file("missing.png")), nullptr);
    test::WriteFile(dir.file("text.bin"), test::FromText("no image here"));
    EXPECT_EQ(Picture::FromFile(dir.file("text.bin")), nullptr);
}

// ---- Pictures ----

TEST(PicturesV2, AddTakesDataDescriptionAndTypeFromTheFile)
{
    TempDir dir;
    const std::string jpg = dir.file("cover.jpg");
    test::MakeImage(jpg, 10, 6);
    Song song({});
    const auto pictures = song.tag.PicturesV2();
    const auto p = pictures->Add(jpg, "Front");
    ASSERT_EQ(pictures->Count(), 1);
    EXPECT_EQ(pictures->Item(Value(1)), p);
    EXPECT_EQ(p->Description(), "Front");
    // The type comes from the data: the extension alone would have given image/jpg.
    EXPECT_EQ(p->MIMEType(), "image/jpeg");
    EXPECT_EQ(p->Bytes(), test::ReadFile(jpg));
    EXPECT_EQ(p->Size(), static_cast<std::int32_t>(test::ReadFile(jpg).size()));
    ASSERT_NE(p->Picture(), nullptr);
    EXPECT_EQ(p->Picture()->width, 10);
    EXPECT_EQ(p->Picture(), p->Picture()); // the one loaded by Add

    // Written as a new frame, once: a second update adds no second one.
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(song.Update(), 0);
        EXPECT_EQ(FrameIDs(song.file), Strings{"APIC"});
        const auto written = PicturesOf(song.file);
        ASSERT_EQ(written->Count(), 1);
        EXPECT_EQ(written->Item(Value(1))->Bytes(), test::ReadFile(jpg));
        EXPECT_EQ(written->Item(Value(1))->Description(), "Front");
        EXPECT_EQ(written->Item(Value(1))->MIMEType(), "image/jpeg");
    }
}

TEST(PicturesV2, AddOfMissingOrNonImageFileStillAddsAPicture)
{
    TempDir dir;
    test::WriteFile(dir.file("notes.jpeg"), test::FromText("plain text"));
    // Size and type follow from what can be read: no file gives 0 bytes and "plain text" gives 10,
    // and as neither shows an image signature, the type comes from the extension.
    struct Case {
        const char* name;
        std::string fileName;
        std::int32_t size;
        std::string mimeType;
    } cases[] = {
        {"missing", dir.file("missing.png"), 0, "image/png"},
        {"not an image", dir.file("notes.jpeg"), 10, "image/jpeg"},
    };
    Song song({});
    const auto pictures = song.tag.PicturesV2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = pictures->Add(c.fileName, c.name);
        EXPECT_EQ(p->Size(), c.size);
        EXPECT_EQ(p->Bytes().size(), static_cast<std::size_t>(c.size));
        EXPECT_EQ(p->Picture(), nullptr);
        EXPECT_EQ(p->MIMEType(), c.mimeType);
        EXPECT_EQ(p->Description(), c.name);
    }
    EXPECT_EQ(pictures->Count(), 2);
    // Both are new; the one without data makes no frame.
    ASSERT_EQ(song.Update(), 0);
    const auto written = PicturesOf(song.file);
    ASSERT_EQ(written->Count(), 1);
    EXPECT_EQ(written->Item(Value(1))->Description(), "not an image");
    EXPECT_EQ(written->Item(Value(1))->Bytes(), test::FromText("plain text"));
}

TEST(PicturesV2, PictureFromFrameIsDecodedAnewOnEveryRead)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"), 12, 2);
    auto song = SongWithPictures({test::ReadFile(dir.file("a.png")), test::FromText("junk")});
    const auto pictures = song->tag.PicturesV2();
    const auto p = pictures->Item(Value(1));
    // Both results are held at once, so two different addresses prove two objects; had the first
    // been released, the second could have landed in the same place.
    const auto first = p->Picture();
    const auto second = p->Picture();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->width, 12);
    EXPECT_EQ(pictures->Item(Value(2))->Picture(), nullptr);
    EXPECT_EQ(p->MIMEType(), "image/png");
    // Neither new nor changed by the reads: the update writes nothing.
    ASSERT_EQ(song->Update(), 0);
    EXPECT_EQ(song->tag.LastWriteV2(), "unchanged");
    EXPECT_TRUE(song->Kept(0));
    EXPECT_TRUE(song->Kept(1));
    EXPECT_EQ(PictureDescriptions(song->file), (Strings{"pic 1", "pic 2"}));
}

TEST(PictureV2, ChangeReplacesImageOnlyFromAnImageFile)
{
    TempDir dir;
    test::MakeImage(dir.file("new.gif"), 3, 3);
    test::WriteFile(dir.file("text.png"), test::FromText("not a png"));
    const ByteString old{1, 2, 3};
    struct Case {
        const char* name;
        std::string fileName;
        std::string description;
        bool changes;
        const char* descriptionAfter;
    } cases[] = {
        {"missing file", dir.file("missing.gif"), "D", false, "pic 1"},
        {"not an image", dir.file("text.png"), "D", false, "pic 1"},
        {"image, description kept", dir.file("new.gif"), "", true, "pic 1"},
        {"image, description replaced", dir.file("new.gif"), "Back", true, "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto song = SongWithPictures({old});
        const auto p = song->tag.PicturesV2()->Item(Value(1));
        const auto result = p->Change(c.fileName, c.description);
        EXPECT_EQ(p->Description(), c.descriptionAfter);
        if (c.changes) {
            EXPECT_EQ(result, p);
            EXPECT_EQ(p->Bytes(), test::ReadFile(c.fileName));
            EXPECT_EQ(p->MIMEType(), "image/gif");
            ASSERT_NE(p->Picture(), nullptr);
            // After a change the decoded image is kept, so both reads return one object; a picture
            // still as its frame gave it is decoded at each read.
            EXPECT_EQ(p->Picture(), p->Picture());
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(p->Bytes(), old);
            EXPECT_EQ(p->MIMEType(), "image/png");
        }
        // A change rewrites the picture's own frame; else it is carried over.
        ASSERT_EQ(song->Update(), 0);
        EXPECT_EQ(song->Kept(0), !c.changes);
        const auto written = PicturesOf(song->file);
        ASSERT_EQ(written->Count(), 1);
        EXPECT_EQ(written->Item(Value(1))->Description(), c.descriptionAfter);
        EXPECT_EQ(written->Item(Value(1))->Bytes(), c.changes ? test::ReadFile(c.fileName) : old);
        EXPECT_EQ(written->Item(Value(1))->MIMEType(), c.changes ? "image/gif" : "image/png");
    }
}

TEST(PictureV2, ChangeOfAPictureAddedByTheClientLeavesItNewNotChanged)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"));
    test::MakeImage(dir.file("b.bmp"));
    Song song({});
    // Added but not yet written, the picture has no frame that Change could mark for rewriting. It
    // has to stay a new picture, or the update would find nothing to write it into.
    const auto p = song.tag.PicturesV2()->Add(dir.file("a.png"));
    ASSERT_EQ(p->Change(dir.file("b.bmp")), p);
    EXPECT_EQ(p->MIMEType(), "image/bmp");
    // Still one new picture: written once, with the new image.
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        ASSERT_EQ(song.Update(), 0);
        const auto written = PicturesOf(song.file);
        ASSERT_EQ(written->Count(), 1);
        EXPECT_EQ(written->Item(Value(1))->Bytes(), test::ReadFile(dir.file("b.bmp")));
        EXPECT_EQ(written->Item(Value(1))->MIMEType(), "image/bmp");
    }
}

TEST(PictureV2, DescriptionLetMarksChangedEvenWithTheSameText)
{
    auto song = SongWithPictures({{1}});
    // The setter does not compare: "pic 1" replaces "pic 1" and still counts as an edit.
    song->tag.PicturesV2()->Item(Value(1))->Description("pic 1");
    // Its frame is written anew, in its place: not carried over, not added.
    ASSERT_EQ(song->Update(), 0);
    EXPECT_FALSE(song->Kept(0));
    EXPECT_EQ(PictureDescriptions(song->file), Strings{"pic 1"});
}

TEST(PicturesV2, RemoveAndClearTakeTheFramesOfPicturesFromTheTag)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"));
    // With the update, "added" has a frame of its own by the time Clear runs and pic 2 has left
    // the file. Without it, "added" exists only in memory and the removal of pic 2 is still
    // pending, so one update has to carry out both steps.
    for (const bool updateBetween : {true, false}) {
        SCOPED_TRACE(updateBetween ? "update after the remove" : "clear before any update");
        auto song = SongWithPictures({{1}, {2}, {3}});
        const auto pictures = song->tag.PicturesV2();
        pictures->Add(dir.file("a.png"), "added");
        pictures->Remove(Value(2));
        EXPECT_EQ(ErrorOf([&] { pictures->Remove(Value(5)); }), kIndexOutOfRange);
        EXPECT_EQ(ErrorOf([&] { pictures->Item(Value("Pic1")); }), kInvalidArgument);
        if (updateBetween) {
            ASSERT_EQ(song->Update(), 0);
            EXPECT_EQ(PictureDescriptions(song->file), (Strings{"pic 1", "pic 3", "added"}));
            EXPECT_TRUE(song->Kept(0));
            EXPECT_FALSE(song->Kept(1));
            EXPECT_TRUE(song->Kept(2));
        }
        pictures->Clear();
        EXPECT_EQ(pictures->Count(), 0);
        ASSERT_EQ(song->Update(), 0);
        EXPECT_EQ(FrameIDs(song->file), Strings{});
    }
}

} // namespace
} // namespace kestrel
