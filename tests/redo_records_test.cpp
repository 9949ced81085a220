// Records of writes cut short beside a song (".kestrel-redo-INODE"): which
// ones are followed, what a read does with one (nothing but tell), and that
// the next update or removal finishes a genuine one first.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/RedoRecords.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Numbered;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr uid_t kNobody = 65534;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A song whose ID3v2 tag holds a 20 KB picture, and the same song with
// other picture bytes of that size: an in-place write across pages. `torn`
// holds the first half of the new bytes, as a kill during that write leaves
// the file.
struct Song {
    std::string file, record;
    Bytes old, fresh, torn;
    std::size_t first = 0, last = 0;
    std::int64_t tagSize = 0;

    explicit Song(const TempDir& dir)
    {
        file = dir.file("song.mp3");
        WriteFile(file, test::SampleMp3());
        const Bytes a = Numbered(20000, 5), b = Numbered(20000, 6);
        WriteFile(dir.file("a.bin"), a);
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.PicturesV2()->Add(dir.file("a.bin"), "Front");
        EXPECT_EQ(tag.UpdateID3v2Tag(file), 0);
        std::filesystem::remove(dir.file("a.bin"));
        old = ReadFile(file);
        const auto at = std::search(old.begin(), old.end(), a.begin(), a.end()) - old.begin();
        fresh = old;
        std::copy(b.begin(), b.end(), fresh.begin() + at);
        first = static_cast<std::size_t>(at);
        last = first + b.size();
        torn = old;
        std::copy(fresh.begin() + at, fresh.begin() + at + 10000, torn.begin() + at);
        record = test::RecordPathOf(file);
        const Bytes header(old.begin(), old.begin() + 10);
        tagSize = 10 + ((header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9]);
    }

    Bytes NewBytes() const { return Bytes(fresh.begin() + first, fresh.begin() + last); }
    test::RedoRecord Genuine() const { return test::RecordFor(file, NewBytes(), first); }
};

void Plant(const std::string& path, const Bytes& bytes, mode_t mode)
{
    WriteFile(path, bytes);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// As another user: the record is theirs.
void PlantAsNobody(const std::string& path, const Bytes& bytes)
{
    const test::Outcome o = test::RunUnprivileged([&] {
        WriteFile(path, bytes);
        return ::chmod(path.c_str(), 0600);
    });
    ASSERT_FALSE(o.crashed);
    ASSERT_EQ(o.result, 0);
}

// Every record here fails a test that a record must pass to be followed: a
// read leaves it and the file alone and names it, and every update and
// removal fails with error 75 naming it, the file and the record as they
// were.
TEST(RedoRecords, ARecordNotSurelyTheWritersIsReportedAndLeftAlone)
{
    struct Case {
        const char* name;
        std::function<void(const TempDir&, const Song&)> plant;
        const char* why;
        bool needsRoot = false;
    } cases[] = {
        {"another user's, in a folder that all may write",
         [](const TempDir& dir, const Song& s) {
             test::OpenToAll(dir.path());
             PlantAsNobody(s.record, test::RecordBytes(s.Genuine()));
         },
         "belongs to neither the file's owner nor you", true},
        {"another user's, in a sticky folder that all may write",
         [](const TempDir& dir, const Song& s) {
             ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
             PlantAsNobody(s.record, test::RecordBytes(s.Genuine()));
         },
         "belongs to neither the file's owner nor you", true},
        {"a second name of it",
         [](const TempDir& dir, const Song& s) {
             Plant(dir.file("kept"), test::RecordBytes(s.Genuine()), 0600);
             ASSERT_EQ(::link(dir.file("kept").c_str(), s.record.c_str()), 0);
         },
         "has other names"},
        {"writable by its group",
         [](const TempDir&, const Song& s) { Plant(s.record, test::RecordBytes(s.Genuine()), 0620); },
         "may be written by others than its owner"},
        {"writable by all",
         [](const TempDir&, const Song& s) { Plant(s.record, test::RecordBytes(s.Genuine()), 0602); },
         "may be written by others than its owner"},
        {"another file's inode",
         [](const TempDir&, const Song& s) {
             test::RedoRecord r = s.Genuine();
             r.inode += 1;
             Plant(s.record, test::RecordBytes(r), 0600);
         },
         "is the record of another file"},
        {"a name that is another file now",
         [](const TempDir& dir, const Song& s) {
             WriteFile(dir.file("other.mp3"), Bytes(100, 1));
             test::RedoRecord r = s.Genuine();
             r.name = "other.mp3";
             Plant(s.record, test::RecordBytes(r), 0600);
         },
         "is for the name other.mp3, which no longer stands for this file"},
        {"a damaged check value",
         [](const TempDir&, const Song& s) {
             Bytes bytes = test::RecordBytes(s.Genuine());
             bytes.back() ^= 1;
             Plant(s.record, bytes, 0600);
         },
         "holds no whole record"},
        {"cut off",
         [](const TempDir&, const Song& s) {
             const Bytes bytes = test::RecordBytes(s.Genuine());
             Plant(s.record, Bytes(bytes.begin(), bytes.end() - 1), 0600);
         },
         "holds no whole record"},
        {"a symbolic link to a record",
         [](const TempDir& dir, const Song& s) {
             Plant(dir.file("elsewhere"), test::RecordBytes(s.Genuine()), 0600);
             ASSERT_EQ(::symlink("elsewhere", s.record.c_str()), 0);
         },
         "is no regular file"},
        {"a FIFO", [](const TempDir&, const Song& s) { ASSERT_EQ(::mkfifo(s.record.c_str(), 0600), 0); },
         "is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[   NOTE   ] " << c.name << ": left out, as only root runs as another user\n";
            continue;
        }
        TempDir dir;
        const Song song(dir);
        WriteFile(song.file, song.torn);
        c.plant(dir, song);
        struct stat planted {};
        ASSERT_EQ(::lstat(song.record.c_str(), &planted), 0);
        const auto recordAsItWas = [&] {
            struct stat now {};
            EXPECT_EQ(::lstat(song.record.c_str(), &now), 0);
            EXPECT_EQ(now.st_ino, planted.st_ino);
            EXPECT_EQ(now.st_size, planted.st_size);
            EXPECT_EQ(now.st_mtim.tv_nsec, planted.st_mtim.tv_nsec);
        };

        ID3Tag tag;
        EXPECT_EQ(tag.GetID3v1v2Tag(song.file, true), 0);
        EXPECT_TRUE(Contains(tag.PendingCopy(), song.record + ": " + c.why)) << tag.PendingCopy();
        EXPECT_TRUE(Contains(tag.PendingCopy(), "not acted on")) << tag.PendingCopy();
        EXPECT_EQ(ReadFile(song.file), song.torn);
        recordAsItWas();

        tag.SetFrameV2("TIT2", Value("Changed"));
        tag.TitleV1("Changed");
        // UpdateID3v2Tag throws where the file cannot be written; the others return the number.
        EXPECT_EQ(test::ErrorOf([&] { tag.UpdateID3v2Tag(song.file); }), kPathFileAccessError);
        EXPECT_EQ(tag.UpdateID3v1Tag(song.file), kPathFileAccessError);
        EXPECT_EQ(tag.RemoveID3v2Tag(song.file), kPathFileAccessError);
        EXPECT_EQ(tag.RemoveID3v1Tag(song.file), kPathFileAccessError);
        EXPECT_EQ(ReadFile(song.file), song.torn);
        recordAsItWas();
    }
}

// A record of a write cut short that passes every test: a read reads the
// file as the kill left it and says so; the next update or removal of
// either tag finishes the write first, then does its own.
TEST(RedoRecords, AWriteCutShortIsFinishedByTheNextWriteNotByARead)
{
    struct Form {
        const char* name;
        bool whole;            // the older form of the whole content
        bool ownersNotCallers; // file and record belong to another user
    } forms[] = {
        {"bytes at an offset", false, false},
        {"the whole content", true, false},
        {"the file owner's record, root writing", false, true},
    };
    struct Operation {
        const char* name;
        std::function<std::int32_t(ID3Tag&, const std::string&)> run;
        // What of the finished file the operation leaves: ID3v2 tag, audio.
        bool keepsV2;
    } operations[] = {
        // Finished, then refused: the frames read may hold part of the
        // write, and would put it back. Read again, the update goes on.
        {"UpdateID3v2Tag",
         [](ID3Tag& t, const std::string& f) {
             t.SetFrameV2("TALB", Value("Other album"));
             if (test::ErrorOf([&] { t.UpdateID3v2Tag(f); }) != kPathFileAccessError)
                 return -1;
             t.GetID3v2Tag(f);
             t.SetFrameV2("TALB", Value("Other album"));
             return t.UpdateID3v2Tag(f);
         },
         true},
        {"RemoveID3v2Tag", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }, false},
        {"UpdateID3v1Tag",
         [](ID3Tag& t, const std::string& f) {
             t.TitleV1("Other title");
             return t.UpdateID3v1Tag(f);
         },
         true},
        {"RemoveID3v1Tag", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v1Tag(f); }, true},
    };
    for (const Form& form : forms) {
        if (form.ownersNotCallers && ::geteuid() != 0)
            continue;
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(form.name) + ", " + op.name);
            TempDir dir;
            const Song song(dir);
            WriteFile(song.file, song.torn);
            test::RedoRecord r = song.Genuine();
            if (form.whole) {
                r.data = song.fresh;
                r.whole = true;
            }
            Plant(song.record, test::RecordBytes(r), 0600);
            if (form.ownersNotCallers) {
                ASSERT_EQ(::chown(song.file.c_str(), kNobody, kNobody), 0);
                ASSERT_EQ(::chown(song.record.c_str(), kNobody, kNobody), 0);
            }

            ID3Tag tag;
            EXPECT_EQ(tag.GetID3v2Tag(song.file), 2);
            EXPECT_TRUE(Contains(tag.PendingCopy(), song.record + ": a write of this file was cut short"))
                << tag.PendingCopy();
            EXPECT_EQ(ReadFile(song.file), song.torn);
            EXPECT_TRUE(std::filesystem::exists(song.record));

            EXPECT_EQ(op.run(tag, song.file), 0);
            EXPECT_FALSE(std::filesystem::exists(song.record));
            ID3Tag after;
            after.GetID3v2Tag(song.file);
            EXPECT_EQ(after.PendingCopy(), "");
            const Bytes now = ReadFile(song.file);
            // The audio and trailer as the song had them; the picture the new one.
            const std::size_t tail = song.old.size() - static_cast<std::size_t>(song.tagSize) - 128;
            ASSERT_GT(now.size(), tail);
            EXPECT_TRUE(std::equal(now.end() - static_cast<std::ptrdiff_t>(tail) - 128, now.end() - 128,
                                   song.old.end() - static_cast<std::ptrdiff_t>(tail) - 128) ||
                        std::equal(now.end() - static_cast<std::ptrdiff_t>(tail), now.end(),
                                   song.old.end() - static_cast<std::ptrdiff_t>(tail) - 128));
            if (op.keepsV2) {
                ASSERT_EQ(after.PicturesV2()->Count(), 1);
                const Bytes fresh = song.NewBytes();
                EXPECT_EQ(after.PicturesV2()->Item(1)->Bytes(), ByteString(fresh.begin(), fresh.end()));
            } else {
                EXPECT_FALSE(after.TagPresentV2());
            }
        }
    }
}

// A read tells of a record beside the file itself by whatever name it is
// read: through a link in another folder, where a record of the same name
// planted beside the link is not the one that counts, and by a name with
// folders of its own.
TEST(RedoRecords, AReadFindsTheRecordBesideTheFileWhateverNameLeadsThere)
{
    TempDir dir, elsewhere;
    const Song song(dir);
    WriteFile(song.file, song.torn);
    Plant(song.record, test::RecordBytes(song.Genuine()), 0600);
    const std::string link = elsewhere.file("song.mp3");
    ASSERT_EQ(::symlink(song.file.c_str(), link.c_str()), 0);
    const std::string beside = elsewhere.file(std::filesystem::path(song.record).filename().string());
    const struct {
        const char* name;
        std::string read;
        bool plantBesideLink;
    } cases[] = {
        {"the file's own name", song.file, false},
        {"a name with . and .. in it",
         dir.file(".") + "/../" + std::filesystem::path(dir.path()).filename().string() + "/song.mp3", false},
        {"a link to it", link, false},
        {"a link to it, a record planted beside the link", link, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plantBesideLink)
            Plant(beside, Bytes(64, 'x'), 0600);
        ID3Tag tag;
        EXPECT_EQ(tag.GetID3v2Tag(c.read), 2);
        EXPECT_TRUE(Contains(tag.PendingCopy(), song.record + ": a write of this file was cut short"))
            << tag.PendingCopy();
    }
    EXPECT_EQ(ReadFile(song.file), song.torn);
}

} // namespace
} // namespace kestrel
