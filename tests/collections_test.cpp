#include <kestrel/CommentsV2.h>
#include <kestrel/Error.h>
#include <kestrel/Picture.h>
#include <kestrel/PicturesV2.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "collections/CollectionAccess.h"
#include "collections/PictureFiles.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel {
namespace {

using detail::CollectionAccess;
using test::Bytes;
using test::Entries;
using test::ErrorOf;
using test::Numbered;
using test::TempDir;

std::shared_ptr<CommentsV2> CommentsFromFrames(int count)
{
    auto comments = CollectionAccess::NewComments();
    for (int i = 1; i <= count; ++i)
        CollectionAccess::AddFromFrame(*comments, "text " + std::to_string(i), "desc " + std::to_string(i),
                                       "Comm" + std::to_string(i));
    return comments;
}

std::shared_ptr<PicturesV2> PicturesFromFrames(const std::vector<ByteString>& data)
{
    auto pictures = CollectionAccess::NewPictures();
    for (std::size_t i = 0; i < data.size(); ++i)
        CollectionAccess::AddFromFrame(*pictures, data[i], "image/png", "pic " + std::to_string(i + 1),
                                       "Pic" + std::to_string(i + 1));
    return pictures;
}

// ---- Comments ----

TEST(CommentsV2, AddAppendsNewChangedCommentAndReturnsItsText)
{
    auto comments = CollectionAccess::NewComments();
    EXPECT_EQ(comments->Add("Hello"), "Hello");
    EXPECT_EQ(comments->Add("", "empty text"), "");
    ASSERT_EQ(comments->Count(), 2);
    const auto first = comments->Item(Value(1));
    EXPECT_EQ(first->Comment(), "Hello");
    EXPECT_EQ(first->Description(), "");
    EXPECT_TRUE(CollectionAccess::IsNew(*first));
    EXPECT_TRUE(CollectionAccess::IsChanged(*first));
    EXPECT_EQ(CollectionAccess::Key(*first), "");
    EXPECT_EQ(comments->Item(Value(2))->Description(), "empty text");
}

TEST(CommentsV2, CommentFromFrameIsChangedNotNewAndKeepsKey)
{
    auto comments = CommentsFromFrames(1);
    const auto c = comments->Item(Value(1));
    EXPECT_EQ(c->Comment(), "text 1");
    EXPECT_EQ(c->Description(), "desc 1");
    EXPECT_FALSE(CollectionAccess::IsNew(*c));
    EXPECT_TRUE(CollectionAccess::IsChanged(*c));
    EXPECT_EQ(CollectionAccess::Key(*c), "Comm1");
}

TEST(CommentsV2, ItemTakesRoundedPositionsOnly)
{
    auto comments = CommentsFromFrames(3);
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
        EXPECT_EQ(ErrorOf([&] { item = comments->Item(c.index); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(item->Comment(), c.text);
        }
    }
}

TEST(CommentsV2, RemoveRecordsKeysOfCommentsFromFramesOnly)
{
    auto comments = CommentsFromFrames(2);
    comments->Add("mine");
    comments->Remove(Value(3)); // added by the client: no key
    comments->Remove(Value(1));
    ASSERT_EQ(comments->Count(), 1);
    EXPECT_EQ(comments->Item(Value(1))->Comment(), "text 2"); // shifted down
    EXPECT_EQ(CollectionAccess::DeletedKeys(*comments), std::vector<std::string>{"Comm1"});
}

TEST(CommentsV2, FailedRemoveChangesNothing)
{
    auto comments = CommentsFromFrames(2);
    EXPECT_EQ(ErrorOf([&] { comments->Remove(Value(3)); }), kIndexOutOfRange);
    EXPECT_EQ(ErrorOf([&] { comments->Remove(Value("Comm1")); }), kInvalidArgument);
    EXPECT_EQ(comments->Count(), 2);
    EXPECT_TRUE(CollectionAccess::DeletedKeys(*comments).empty());
}

TEST(CommentsV2, ClearRemovesLastFirst)
{
    auto comments = CommentsFromFrames(3);
    comments->Add("mine");
    comments->Clear();
    EXPECT_EQ(comments->Count(), 0);
    EXPECT_EQ(CollectionAccess::DeletedKeys(*comments), (std::vector<std::string>{"Comm3", "Comm2", "Comm1"}));
}

TEST(CommentsV2, ClearOfMoreThan32767CommentsIsOverflowAndRemovesNothing)
{
    auto comments = CollectionAccess::NewComments();
    for (int i = 0; i < 32768; ++i)
        comments->Add("x");
    EXPECT_EQ(ErrorOf([&] { comments->Clear(); }), kOverflow);
    EXPECT_EQ(comments->Count(), 32768);
    comments->Remove(Value(1));
    comments->Clear(); // 32767 fit
    EXPECT_EQ(comments->Count(), 0);
}

TEST(CommentsV2, LetsStoreTextUnchanged)
{
    auto c = CommentsFromFrames(1)->Item(Value(1));
    c->Comment("  new text\t");
    c->Description("");
    EXPECT_EQ(c->Comment(), "  new text\t");
    EXPECT_EQ(c->Description(), "");
}

TEST(CommentsV2, IterationFollowsItemOrder)
{
    auto comments = CommentsFromFrames(3);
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
    const ByteString webp = test::FromText(std::string("RIFF\x20\0\0\0WEBPVP8 ", 16));
    ByteString bmp = test::FromText("BM");
    bmp.resize(18, 0);
    bmp[14] = 40; // BITMAPINFOHEADER
    const ByteString text = test::FromText("BM but only text");
    const ByteString riffWave = test::FromText(std::string("RIFF\x20\0\0\0WAVEfmt ", 16));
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

        auto pictures = PicturesFromFrames({{1, 2, 3}});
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
        EXPECT_EQ(ErrorOf([&] { p->Change(c.fileName, "changed"); }), c.error);
        EXPECT_EQ(p->Description(), "pic 1");
        EXPECT_EQ(p->Bytes(), (ByteString{1, 2, 3}));
        EXPECT_FALSE(CollectionAccess::IsChanged(*p));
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
        EXPECT_EQ(picture->pixels.size(), std::size_t(6 * 4 * picture->channels));
        EXPECT_EQ(Picture::FromBytes(test::ReadFile(name))->width, 6);
    }
}

TEST(Picture, BadDataGivesNoPicture)
{
    TempDir dir;
    test::MakeImage(dir.file("img.png"), 8, 8);
    Bytes png = test::ReadFile(dir.file("img.png"));
    Bytes truncated(png.begin(), png.begin() + 40);
    // A PNG header that declares 60000 x 60000 RGB pixels (10 GB) and
    // nothing behind it: refused from the header, before any allocation.
    Bytes huge(png.begin(), png.begin() + 33);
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
    auto pictures = CollectionAccess::NewPictures();
    const auto p = pictures->Add(jpg, "Front");
    ASSERT_EQ(pictures->Count(), 1);
    EXPECT_EQ(pictures->Item(Value(1)), p);
    EXPECT_EQ(p->Description(), "Front");
    EXPECT_EQ(p->MIMEType(), "image/jpeg");
    EXPECT_EQ(p->Bytes(), test::ReadFile(jpg));
    EXPECT_EQ(p->Size(), static_cast<std::int32_t>(test::ReadFile(jpg).size()));
    ASSERT_NE(p->Picture(), nullptr);
    EXPECT_EQ(p->Picture()->width, 10);
    EXPECT_EQ(p->Picture(), p->Picture()); // the one loaded by Add
    EXPECT_TRUE(CollectionAccess::IsNew(*p));
    EXPECT_FALSE(CollectionAccess::IsChanged(*p));
    EXPECT_EQ(CollectionAccess::Key(*p), "");
}

TEST(PicturesV2, AddOfMissingOrNonImageFileStillAddsAPicture)
{
    TempDir dir;
    test::WriteFile(dir.file("notes.jpeg"), test::FromText("plain text"));
    struct Case {
        const char* name;
        std::string fileName;
        std::int32_t size;
        std::string mimeType;
    } cases[] = {
        {"missing", dir.file("missing.png"), 0, "image/png"},
        {"not an image", dir.file("notes.jpeg"), 10, "image/jpeg"},
    };
    auto pictures = CollectionAccess::NewPictures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = pictures->Add(c.fileName, c.name);
        EXPECT_EQ(p->Size(), c.size);
        EXPECT_EQ(p->Bytes().size(), static_cast<std::size_t>(c.size));
        EXPECT_EQ(p->Picture(), nullptr);
        EXPECT_EQ(p->MIMEType(), c.mimeType);
        EXPECT_EQ(p->Description(), c.name);
        EXPECT_TRUE(CollectionAccess::IsNew(*p));
    }
    EXPECT_EQ(pictures->Count(), 2);
}

TEST(PicturesV2, PictureFromFrameIsDecodedAnewOnEveryRead)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"), 12, 2);
    auto pictures = PicturesFromFrames({test::ReadFile(dir.file("a.png")), test::FromText("junk")});
    const auto p = pictures->Item(Value(1));
    const auto first = p->Picture();
    const auto second = p->Picture();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->width, 12);
    EXPECT_EQ(pictures->Item(Value(2))->Picture(), nullptr);
    EXPECT_FALSE(CollectionAccess::IsNew(*p));
    EXPECT_FALSE(CollectionAccess::IsChanged(*p));
    EXPECT_EQ(CollectionAccess::Key(*p), "Pic1");
    EXPECT_EQ(p->MIMEType(), "image/png");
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
        auto pictures = PicturesFromFrames({old});
        const auto p = pictures->Item(Value(1));
        const auto result = p->Change(c.fileName, c.description);
        EXPECT_EQ(p->Description(), c.descriptionAfter);
        EXPECT_EQ(CollectionAccess::IsChanged(*p), c.changes);
        if (c.changes) {
            EXPECT_EQ(result, p);
            EXPECT_EQ(p->Bytes(), test::ReadFile(c.fileName));
            EXPECT_EQ(p->MIMEType(), "image/gif");
            ASSERT_NE(p->Picture(), nullptr);
            EXPECT_EQ(p->Picture(), p->Picture());
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(p->Bytes(), old);
            EXPECT_EQ(p->MIMEType(), "image/png");
        }
    }
}

TEST(PictureV2, ChangeOfAPictureAddedByTheClientLeavesItNewNotChanged)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"));
    test::MakeImage(dir.file("b.bmp"));
    auto pictures = CollectionAccess::NewPictures();
    const auto p = pictures->Add(dir.file("a.png"));
    ASSERT_EQ(p->Change(dir.file("b.bmp")), p);
    EXPECT_TRUE(CollectionAccess::IsNew(*p));
    EXPECT_FALSE(CollectionAccess::IsChanged(*p));
    EXPECT_EQ(p->MIMEType(), "image/bmp");
}

TEST(PictureV2, DescriptionLetMarksChangedEvenWithTheSameText)
{
    auto pictures = PicturesFromFrames({{1}});
    const auto p = pictures->Item(Value(1));
    p->Description("pic 1");
    EXPECT_TRUE(CollectionAccess::IsChanged(*p));
    EXPECT_FALSE(CollectionAccess::IsNew(*p));
}

TEST(PicturesV2, RemoveAndClearRecordKeysOfPicturesFromFrames)
{
    TempDir dir;
    test::MakeImage(dir.file("a.png"));
    auto pictures = PicturesFromFrames({{1}, {2}, {3}});
    pictures->Add(dir.file("a.png"));
    pictures->Remove(Value(2));
    EXPECT_EQ(CollectionAccess::DeletedKeys(*pictures), std::vector<std::string>{"Pic2"});
    EXPECT_EQ(ErrorOf([&] { pictures->Remove(Value(5)); }), kIndexOutOfRange);
    EXPECT_EQ(ErrorOf([&] { pictures->Item(Value("Pic1")); }), kInvalidArgument);
    pictures->Clear();
    EXPECT_EQ(pictures->Count(), 0);
    EXPECT_EQ(CollectionAccess::DeletedKeys(*pictures), (std::vector<std::string>{"Pic2", "Pic3", "Pic1"}));
}

} // namespace
} // namespace kestrel
