// The snapshot of a file's tags as plain data (ReadFileSnapshot), the walk
// that finds the songs of a list of names (CollectSongFiles) and the texts
// of the error numbers: the public API that `kestrel show` and the Python
// module read files through.

#include <gtest/gtest.h>

#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/SongFiles.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::TempDir;
using Field = FrameField;

Bytes Song(const Bytes& tag, bool trailer = true)
{
    return test::Concat({tag, test::AudioFrames(8), trailer ? test::Trailer("Old title") : Bytes()});
}

// A frame of every layout, and one of a kind that is kept as raw bytes.
Bytes EveryLayoutTag()
{
    return test::ID3v2Builder(3)
        .frame("TIT2", test::TextBody(test::kUtf8, "Title"))
        .frame("TXXX", test::UserTextBody(test::kLatin1, "mood", "calm"))
        .frame("COMM", test::CommentBody(test::kLatin1, "eng", "note", "Hello"))
        .frame("APIC", test::PictureBody(test::kLatin1, "image/png", 3, "cover", test::Numbered(300, 1)))
        .frame("UFID", test::UniqueFileIdentifierBody("http://musicbrainz.org", test::FromText("id-1")))
        .frame("POPM", test::PopularimeterBody("a@b.c", 196, 7, 4))
        .frame("WOAR", test::UrlBody("http://artist.example"))
        .frame("PCNT", test::BigEndian(12, 4))
        .frame("MCDI", test::Numbered(20, 2))
        .padding(64)
        .build();
}

std::vector<std::pair<std::string, std::vector<Field>>> Listing(const FileSnapshot& snapshot)
{
    std::vector<std::pair<std::string, std::vector<Field>>> out;
    for (const FileSnapshot::Frame& frame : snapshot.tag->frames)
        out.emplace_back(frame.frame->ID(), std::vector<Field>(frame.fields.begin(), frame.fields.end()));
    return out;
}

TEST(FileSnapshot, ListsEveryFrameInTagOrderWithItsFieldsInBodyOrder)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, Song(EveryLayoutTag()));

    ID3Tag tag;
    FileSnapshot snapshot;
    ASSERT_EQ(ReadFileSnapshot(tag, file, snapshot), 0);
    ASSERT_TRUE(snapshot.tag);
    EXPECT_EQ(snapshot.tag->version, 3);
    using E = Field;
    const std::vector<std::pair<std::string, std::vector<Field>>> expected = {
        {"TIT2", {E::Encoding, E::TextList}},
        {"TXXX", {E::Encoding, E::Description, E::TextList}},
        {"COMM", {E::Encoding, E::Language, E::Description, E::Text}},
        {"APIC", {E::Encoding, E::MimeType, E::PictureType, E::Description, E::Data}},
        {"UFID", {E::Owner, E::Data}},
        {"POPM", {E::Owner, E::Rating, E::OptionalCounter}}, // the owner is its e-mail
        {"WOAR", {E::Url}},
        {"PCNT", {E::Counter}},
        {"MCDI", {E::Data}}, // the CD's table of contents as one data field
    };
    EXPECT_EQ(Listing(snapshot), expected);
    for (const FileSnapshot::Frame& frame : snapshot.tag->frames)
        EXPECT_EQ(frame.name, "") << frame.frame->ID(); // 2.3 ids are the names
    const FrameV2& popm = *snapshot.tag->frames[5].frame;
    EXPECT_EQ(popm.Email(), "a@b.c");
    EXPECT_EQ(popm.Rating(), 196);
    EXPECT_EQ(popm.Counter(), 7);
    EXPECT_EQ(snapshot.tag->frames[3].frame->DataSize(), 300);

    ASSERT_EQ(snapshot.tag->pictures.size(), 1u);
    EXPECT_EQ(snapshot.tag->pictures[0].mimeType, "image/png");
    EXPECT_EQ(snapshot.tag->pictures[0].description, "cover");
    EXPECT_EQ(snapshot.tag->pictures[0].size, 300);
    EXPECT_EQ(snapshot.tag->pictures[0].type, 3);
    ASSERT_EQ(snapshot.tag->comments.size(), 1u);
    EXPECT_EQ(snapshot.tag->comments[0].language, "eng");
    EXPECT_EQ(snapshot.tag->comments[0].description, "note");
    EXPECT_EQ(snapshot.tag->comments[0].text, "Hello");
    EXPECT_TRUE(snapshot.tag->named.empty()); // asked for the listing only

    ASSERT_TRUE(snapshot.trailer);
    EXPECT_EQ(snapshot.trailer->title, "Old title");
    EXPECT_EQ(snapshot.trailer->genre, 12);
    EXPECT_EQ(snapshot.trailer->genreName, "Other");
    ASSERT_TRUE(snapshot.mpeg);
    EXPECT_EQ(snapshot.mpegCode, 0);
    EXPECT_EQ(snapshot.mpeg->bitRate, 128);
    EXPECT_FALSE(snapshot.mpeg->vbr);
    EXPECT_EQ(snapshot.mpeg->samplingRate, 44100);
    EXPECT_EQ(snapshot.mpeg->layer, tag.Layer());
    // The record's exact length and LAME gap, which the members above round.
    EXPECT_EQ(snapshot.mpeg->exactLength, tag.MP3Info().length);
    EXPECT_NEAR(snapshot.mpeg->exactLength * 1000, snapshot.mpeg->lengthMs, 0.5001);
    EXPECT_EQ(snapshot.mpeg->encoderDelay, tag.MP3Info().encoderDelay);
    EXPECT_EQ(snapshot.mpeg->encoderPadding, tag.MP3Info().encoderPadding);
    EXPECT_EQ(snapshot.mpeg->channels, tag.ChannelMode() == "Mono" ? 1 : 2);
    EXPECT_EQ(snapshot.pendingCopy, "");
    // The tag object holds the file's tags, as after a read of both.
    EXPECT_EQ(tag.TitleV1(), "Old title");
    EXPECT_EQ(tag.GetFrameV2("TIT2").text(), "Title");
}

// By name: the values that GetFrameV2 gives for the frames the tag has, in
// catalogue order, with their titles; APIC and COMM stay with their
// collections, and names whose value GetFrameV2 gives empty (TXXX without a
// description, POPM) are left out. A 2.2 tag's frames go by their 2.3 names.
TEST(FileSnapshot, TakesTheValuesByFrameNameAndNamesTheFramesOfAnID3v22Tag)
{
    TempDir dir;
    const std::string v23 = dir.file("v23.mp3");
    test::WriteFile(v23, Song(EveryLayoutTag()));
    const FileSnapshot byName = ReadFileSnapshot(v23, FileSnapshot::Frames::ByName);
    ASSERT_TRUE(byName.tag);
    EXPECT_TRUE(byName.tag->frames.empty());
    std::vector<std::string> names;
    for (const FileSnapshot::NamedValue& value : byName.tag->named)
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::string>{"PCNT", "TIT2", "UFID", "WOAR"}));
    for (const FileSnapshot::NamedValue& value : byName.tag->named) {
        if (value.name == "TIT2") {
            EXPECT_EQ(value.title, "Title");
            EXPECT_EQ(value.value.text(), "Title");
        }
    }

    const std::string v22 = dir.file("v22.mp3");
    test::WriteFile(v22, Song(test::ID3v2Builder(2)
                                  .frame("TT2", test::TextBody(test::kLatin1, "Old"))
                                  .frame("PIC", test::Picture22Body(test::kLatin1, "PNG", 3, "", test::Numbered(9, 3)))
                                  .build(),
                              false));
    const FileSnapshot listed = ReadFileSnapshot(v22);
    EXPECT_FALSE(listed.trailer);
    ASSERT_TRUE(listed.tag);
    EXPECT_EQ(listed.tag->version, 2);
    ASSERT_EQ(listed.tag->frames.size(), 2u);
    EXPECT_EQ(listed.tag->frames[0].name, "TIT2");
    EXPECT_EQ(listed.tag->frames[1].name, "APIC");
    const std::span<const Field> fields = listed.tag->frames[1].fields;
    EXPECT_EQ(
        std::vector<Field>(fields.begin(), fields.end()),
        (std::vector<Field>{Field::Encoding, Field::ImageFormat, Field::PictureType, Field::Description, Field::Data}));
}

// The parts that a file lacks are absent without an error; what makes the
// file unreadable is its error number, and the overload of its own throws
// it with its text.
TEST(FileSnapshot, AbsentPartsAreNoErrorAndAnUnreadableFileGivesItsNumber)
{
    TempDir dir;
    const std::string bare = dir.file("bare.mp3");
    test::WriteFile(bare, test::Repeat(0, 4000));
    const FileSnapshot none = ReadFileSnapshot(bare);
    EXPECT_FALSE(none.trailer);
    EXPECT_FALSE(none.trailerTooShort);
    EXPECT_FALSE(none.tag);
    EXPECT_FALSE(none.mpeg);
    EXPECT_EQ(none.mpegCode, kTypeMismatch);

    const std::string tiny = dir.file("tiny.mp3");
    test::WriteFile(tiny, test::Repeat(0, 20));
    EXPECT_TRUE(ReadFileSnapshot(tiny).trailerTooShort);

    const std::string missing = dir.file("missing.mp3");
    ID3Tag tag;
    FileSnapshot out;
    EXPECT_EQ(ReadFileSnapshot(tag, missing, out), kFileNotFound);
    EXPECT_EQ(ReadID3v2Tag(tag, missing), kFileNotFound);
    EXPECT_EQ(ReadID3v2Tag(tag, bare), 0);
    try {
        ReadFileSnapshot(missing);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kFileNotFound);
        EXPECT_EQ(std::string(e.what()), missing + ": no such file or directory");
    }
}

// A tag whose header declares more bytes than the file holds is cut
// short: the tag object and the snapshot say so, the frames that the file
// holds whole are read, the update refuses the file and leaves it, and the
// next read of a whole tag by the same object says the tag is whole.
TEST(FileSnapshot, SaysThatATagRunsPastTheEndOfTheFile)
{
    TempDir dir;
    const Bytes whole = test::ID3v2Builder(3).frame("TIT2", test::TextBody(test::kLatin1, "Cut")).padding(64).build();
    const Bytes cutTag = test::ID3v2Builder(3)
                             .frame("TIT2", test::TextBody(test::kLatin1, "Cut"))
                             .padding(64)
                             .declaredSize(100000)
                             .build();
    const std::string cut = dir.file("cut.mp3");
    const std::string fine = dir.file("fine.mp3");
    test::WriteFile(cut, test::Concat({cutTag, test::AudioFrames(8)}));
    test::WriteFile(fine, Song(whole, false));

    ID3Tag tag;
    FileSnapshot out;
    ASSERT_EQ(ReadFileSnapshot(tag, cut, out), 0);
    ASSERT_TRUE(out.tag);
    EXPECT_TRUE(out.tag->truncated);
    EXPECT_TRUE(tag.TruncatedV2());
    EXPECT_EQ(tag.GetFrameV2("TIT2").text(), "Cut");
    const Bytes before = test::ReadFile(cut);
    tag.SetFrameV2("TIT2", Value("New"));
    try {
        tag.UpdateID3v2Tag(cut);
        ADD_FAILURE() << "a tag cut short was updated";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kDeviceIOError);
    }
    EXPECT_TRUE(test::ReadFile(cut) == before);

    ASSERT_EQ(ReadFileSnapshot(tag, fine, out), 0);
    EXPECT_FALSE(out.tag->truncated);
    EXPECT_FALSE(tag.TruncatedV2());
    ASSERT_EQ(ReadID3v2Tag(tag, cut), 0);
    EXPECT_TRUE(tag.TruncatedV2());
    EXPECT_EQ(ReadID3v2Tag(tag, dir.file("missing.mp3")), kFileNotFound);
    EXPECT_FALSE(tag.TruncatedV2());
}

TEST(ErrorMessage, GivesEachErrorNumberItsText)
{
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {kInvalidArgument, "invalid argument"},
        {kDivisionByZero, "division by zero (unknown bit rate or empty VBR header)"},
        {kFileNotFound, "no such file or directory"},
        {kPermissionDenied, "permission denied"},
        {kPathFileAccessError, "path/file access error"},
        {kFileTooShort, "file too short for an ID3v1 trailer"},
        {0, "unknown error"},
        {12345, "unknown error"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(ErrorMessage(number), text) << number;
}

std::vector<std::pair<std::string, std::int32_t>> Walked(const std::vector<std::string>& names, bool recursive,
                                                         const std::string& top)
{
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const SongFile& file : CollectSongFiles(names, recursive))
        out.emplace_back(file.path.substr(0, top.size()) == top ? file.path.substr(top.size()) : file.path, file.error);
    return out;
}

// Depth first in name order, songs by their extension in any case; hidden
// names, other files, pipes and links to folders are passed over; a broken
// link and a missing name are kept for the read to report.
TEST(CollectSongFiles, WalksFoldersOnlyWhenRecursiveAndTakesTheSongsInNameOrder)
{
    TempDir dir;
    const std::string top = dir.file("music");
    std::filesystem::create_directories(top + "/b/deep");
    std::filesystem::create_directories(top + "/.hidden");
    for (const char* name : {"/a.mp3", "/B.MP3", "/b/deep/c.Mp3", "/b/cover.jpg", "/.d.mp3", "/.hidden/e.mp3"})
        test::WriteFile(top + name, Bytes{1});
    ASSERT_EQ(::mkfifo((top + "/pipe.mp3").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(top.c_str(), (top + "/loop").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.mp3", (top + "/broken.mp3").c_str()), 0);

    using W = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(Walked({top}, true, top), (W{{"/B.MP3", 0}, {"/a.mp3", 0}, {"/b/deep/c.Mp3", 0}, {"/broken.mp3", 0}}));
    EXPECT_EQ(Walked({top, top + "/missing.mp3", top + "/pipe.mp3", top + "/a.mp3"}, false, top),
              (W{{"", kPathFileAccessError}, {"/missing.mp3", 0}, {"/pipe.mp3", kPathFileAccessError}, {"/a.mp3", 0}}));
    const std::vector<SongFile> folder = CollectSongFiles({top}, false);
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_EQ(folder[0].message, "is a folder (use -r to walk it)");
}

// Root walking a folder that another user owns does not take that user's
// link to a file that is not theirs: it is kept with error 70 naming it.
TEST(CollectSongFiles, KeepsALinkAgainstTheLinkRuleAsAFailedFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link and a folder to another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string home = dir.file("alice");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    const std::string secret = dir.file("secret.mp3");
    test::WriteFile(secret, Bytes{1});
    const std::string link = home + "/link.mp3";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    test::WriteFile(home + "/own.mp3", Bytes{1});
    for (const std::string& name : {home, link, home + "/own.mp3"})
        ASSERT_EQ(::lchown(name.c_str(), 1001, static_cast<gid_t>(-1)), 0);

    const std::vector<SongFile> files = CollectSongFiles({home}, true);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, link);
    EXPECT_EQ(files[0].error, kPermissionDenied);
    EXPECT_NE(files[0].message.find(link), std::string::npos) << files[0].message;
    EXPECT_EQ(files[1].path, home + "/own.mp3");
    EXPECT_EQ(files[1].error, 0);
}

} // namespace
} // namespace kestrel
