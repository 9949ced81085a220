/*
 * Checks reading, updating and removing the 128-byte ID3v1 trailer at the end of a file, through
 * the public calls of ID3Tag and byte comparisons of the files. A TrailerBuilder lays out the
 * trailer, the tests write it after filler audio in a temporary folder, and an ID3Tag then works
 * on that path. The tag object carries state between calls: setters leave a field pending, an
 * update merges the pending fields into the trailer on disk and clears them, and a read replaces
 * the members and drops what was pending. So the order of set, read and update decides what
 * reaches the file, and several tests exist to pin that order down.
 */
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/Fixtures.h"
#include "support/TrailerBuilder.h"

using namespace kestrel::test;
using kestrel::ID3Tag;

namespace {

// One input file with the values expected after reading it. A `result` of 2 means a trailer was
// found, 1 that the file has none, and 10000 that it is too short to be examined. In the last two
// cases the texts are empty and both numbers are 255, which tells "no trailer" from a stored 0.
struct ReadCase {
    const char* name;
    Bytes file;
    std::int32_t result;
    std::string title, artist, album, year, comment;
    int track, genre;
};

// Reads every file with a fresh ID3Tag, so no value can leak from one case into the next. The size
// limit is pinned from both sides: 258 bytes without a trailer give 1, while 129 bytes of audio
// plus a 128-byte trailer make 257 and are refused, although the trailer itself is complete.
TEST(ID3v1Reader, DecodesTrailerFields)
{
    // A builder field that is not set reads back as empty text or 0, so each row spells out only
    // what it is about. In the 30-byte comment the last character '0' sits where the track is
    // stored, so the track is its character code, 48, and the comment keeps 29 characters.
    const ReadCase cases[] = {
        {"nul padding",
         TrailerBuilder()
             .title("Song")
             .artist("Band")
             .album("Disc")
             .year("1999")
             .comment("Nice")
             .track(7)
             .genre(17)
             .appendTo(Audio(500)),
         2, "Song", "Band", "Disc", "1999", "Nice", 7, 17},
        {"space padding", TrailerBuilder().fill(' ').title("  Song").artist("Band").appendTo(Audio(500)), 2, "Song",
         "Band", "", "", "", 0, 0},
        {"nul inside a text becomes a space", TrailerBuilder().title(std::string("Two\0Words", 9)).appendTo(Audio(500)),
         2, "Two Words", "", "", "", "", 0, 0},
        {"older 30-byte comment gives its last byte as track",
         TrailerBuilder().comment30("123456789012345678901234567890").appendTo(Audio(500)), 2, "", "", "", "",
         "12345678901234567890123456789", '0', 0},
        {"ID3v1.1 zero before the track", TrailerBuilder().comment("Hi").track(7).appendTo(Audio(500)), 2, "", "", "",
         "", "Hi", 7, 0},
        {"genre 255 in a present trailer", TrailerBuilder().genre(255).appendTo(Audio(500)), 2, "", "", "", "", "", 0,
         255},
        {"latin-1 bytes read as their characters", TrailerBuilder().title("Caf\xE9").appendTo(Audio(500)), 2,
         "Caf\xC3\xA9", "", "", "", "", 0, 0},
        {"lower-case tag is no trailer", TrailerBuilder().identifier("tag").title("Song").appendTo(Audio(500)), 1, "",
         "", "", "", "", 255, 255},
        {"258 bytes without trailer", Audio(258), 1, "", "", "", "", "", 255, 255},
        {"257 bytes are too short", TrailerBuilder().title("Song").appendTo(Audio(129)), 10000, "", "", "", "", "", 255,
         255},
        {"empty file", Bytes{}, 10000, "", "", "", "", "", 255, 255},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.file("song.mp3");
        WriteFile(name, c.file);
        ID3Tag tag;
        EXPECT_EQ(tag.GetID3v1Tag(name), c.result);
        // Presence has to follow the read code exactly: true for 2, false for both 1 and the
        // too-short error.
        EXPECT_EQ(tag.TagPresentV1(), c.result == 2);
        EXPECT_EQ(tag.TitleV1(), c.title);
        EXPECT_EQ(tag.ArtistV1(), c.artist);
        EXPECT_EQ(tag.AlbumV1(), c.album);
        EXPECT_EQ(tag.YearV1(), c.year);
        EXPECT_EQ(tag.CommentsV1(), c.comment);
        EXPECT_EQ(tag.TrackV1(), c.track);
        EXPECT_EQ(tag.GenreV1(), c.genre);
        EXPECT_EQ(ReadFile(name), c.file) << "a read changed the file";
    }
}

// Uses one ID3Tag for several files, as a caller walking through a folder would. The second file
// has no trailer, so whatever remained of the first title, the track 3 or the pending artist would
// show up as a stale value.
TEST(ID3v1Reader, ReadResetsValuesOfThePreviousFile)
{
    TempDir dir;
    WriteFile(dir.file("a.mp3"), TrailerBuilder().title("First").track(3).appendTo(Audio(500)));
    WriteFile(dir.file("b.mp3"), Audio(500));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1Tag(dir.file("a.mp3")), 2);
    // Set between the two reads and never written, so the next read has to discard both the value
    // and its changed mark.
    tag.ArtistV1("pending");
    ASSERT_EQ(tag.GetID3v1Tag(dir.file("b.mp3")), 1);
    EXPECT_EQ(tag.TitleV1(), "");
    EXPECT_EQ(tag.ArtistV1(), "");
    EXPECT_EQ(tag.TrackV1(), 255);
    EXPECT_FALSE(tag.TagPresentV1());
    // The pending artist was dropped: an update now keeps the trailer as it is.
    WriteFile(dir.file("c.mp3"), TrailerBuilder().artist("Kept").appendTo(Audio(500)));
    const Bytes before = ReadFile(dir.file("c.mp3"));
    // With nothing pending the update still succeeds, and the byte comparison below shows that
    // "Kept" was not replaced by "pending" or by an empty artist.
    EXPECT_EQ(tag.UpdateID3v1Tag(dir.file("c.mp3")), 0);
    EXPECT_EQ(ReadFile(dir.file("c.mp3")), before);
}

// Bytes of the file from `offset` to its end.
Bytes Tail(const Bytes& file, std::size_t count)
{
    // Counts back from the end, so a count of 128 gives the trailer. `count` must not exceed the
    // size of the file, or the range would start before the buffer.
    return Bytes(file.end() - count, file.end());
}

// Sets one field after a read and compares the whole file byte by byte, audio included. The
// members hold cleaned-up texts after the read, so an update that wrote all of them back would
// alter the padding of untouched fields.
TEST(ID3v1Writer, ChangesOnlyTheChangedFields)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    // Space padding and a NUL inside the artist: a read would turn both into
    // something else, so any field rewritten by accident shows.
    const Bytes original = TrailerBuilder()
                               .fill(' ')
                               .title("Old")
                               .artist(std::string("A\0B", 3))
                               .album("Disc")
                               .year("1999")
                               .comment("Note")
                               .track(4)
                               .genre(9)
                               .appendTo(Audio(1000));
    WriteFile(name, original);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1Tag(name), 2);
    tag.TitleV1("New");
    ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);

    const Bytes after = ReadFile(name);
    ASSERT_EQ(after.size(), original.size());
    // The trailer is the last 128 bytes; here it starts at 1000, right after the audio.
    const std::size_t trailer = original.size() - 128;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Skips the title, the 30 bytes from 3 to 32 that follow the three-byte TAG identifier.
        // This is the one range allowed to differ.
        if (i >= trailer + 3 && i < trailer + 33)
            continue;
        ASSERT_EQ(after[i], original[i]) << "byte " << i - trailer << " of the trailer changed";
    }
    // The rewritten title is padded with zeros even though the rest of the trailer is padded with
    // spaces: 3 characters and 27 zeros fill the 30 bytes.
    EXPECT_EQ(Bytes(after.begin() + trailer + 3, after.begin() + trailer + 33),
              Concat({FromText("New"), Repeat(0, 27)}));
}

// Each case sets one field and compares that field's bytes in the trailer. No read comes before
// the update, so the update has to take the untouched fields from the file by itself.
TEST(ID3v1Writer, PadsAndCutsChangedFields)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(ID3Tag&);
        // Position inside the 128-byte trailer: title 3, artist 33, year 93, comment 97, track
        // 126, genre 127.
        std::size_t offset;
        // Expected bytes from `offset` on. Its length also sets how many bytes are compared, so a
        // padded field must list its padding or the padding goes unchecked.
        Bytes field;
    } cases[] = {
        {"short title padded with zero bytes", [](ID3Tag& t) { t.TitleV1("abc"); }, 3,
         Concat({FromText("abc"), Repeat(0, 27)})},
        {"empty title is 30 zero bytes", [](ID3Tag& t) { t.TitleV1(""); }, 3, Repeat(0, 30)},
        {"40-character title keeps its first 30", [](ID3Tag& t) { t.TitleV1(std::string(30, 'x') + "0123456789"); }, 3,
         Repeat('x', 30)},
        {"5-character year keeps its first 4", [](ID3Tag& t) { t.YearV1("20261"); }, 93, FromText("2026")},
        {"comment is 29 bytes", [](ID3Tag& t) { t.CommentsV1(std::string(35, 'c')); }, 97, Repeat('c', 29)},
        {"surrounding spaces are trimmed", [](ID3Tag& t) { t.ArtistV1("  Band  "); }, 33,
         Concat({FromText("Band"), Repeat(0, 26)})},
        {"utf-8 text goes in as latin-1, one byte a character", [](ID3Tag& t) { t.TitleV1("Caf\xC3\xA9 \xC3\xBC"); }, 3,
         Concat({FromText("Caf\xE9 \xFC"), Repeat(0, 24)})},
        {"8-bit text that is not utf-8 goes in as it stands", [](ID3Tag& t) { t.TitleV1("Caf\xE9 au lait"); }, 3,
         Concat({FromText("Caf\xE9 au lait"), Repeat(0, 18)})},
        {"a character outside latin-1 becomes ?", [](ID3Tag& t) { t.TitleV1("\xCE\xA9 \xF0\x9F\x8E\xB5!"); }, 3,
         Concat({FromText("? ?!"), Repeat(0, 26)})},
        {"width counts latin-1 characters, not utf-8 bytes",
         [](ID3Tag& t) {
             // 31 two-byte characters are 62 bytes of UTF-8 but 31 of Latin-1, which are cut to
             // 30. Cutting the UTF-8 at 30 bytes first would leave only 15 characters.
             std::string text;
             for (int i = 0; i < 31; ++i)
                 text += "\xC3\xA9";
             t.TitleV1(text);
         },
         3, Repeat(0xE9, 30)},
        {"track", [](ID3Tag& t) { t.TrackV1(12); }, 126, Bytes{12}},
        {"genre", [](ID3Tag& t) { t.GenreV1(80); }, 127, Bytes{80}},
        {"track 255 keeps the present byte", [](ID3Tag& t) { t.TrackV1(255); }, 126, Bytes{4}},
        {"genre 255 keeps the present byte", [](ID3Tag& t) { t.GenreV1(255); }, 127, Bytes{9}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.file("song.mp3");
        // The old track 4 and genre 9 are what the two "255 keeps" cases expect to find again. The
        // space fill makes zero padding visible as something the update wrote.
        WriteFile(name, TrailerBuilder()
                            .fill(' ')
                            .title("Old")
                            .artist("Old")
                            .year("1999")
                            .comment("Old")
                            .track(4)
                            .genre(9)
                            .appendTo(Audio(1000)));
        ID3Tag tag;
        c.set(tag);
        ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);
        const Bytes trailer = Tail(ReadFile(name), 128);
        EXPECT_EQ(Bytes(trailer.begin() + c.offset, trailer.begin() + c.offset + c.field.size()), c.field);
    }
}

// A setter marks its field as changed without comparing it with the value already held. The text
// alone could not show this, so the test looks at the padding instead.
TEST(ID3v1Writer, SettingTheStoredValueStillWritesIt)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    WriteFile(name, TrailerBuilder().fill(' ').title("Song").appendTo(Audio(1000)));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1Tag(name), 2);
    tag.TitleV1(tag.TitleV1());
    ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);
    // The space padding the file had became zero padding: the field was written.
    const Bytes trailer = Tail(ReadFile(name), 128);
    EXPECT_EQ(Bytes(trailer.begin() + 3, trailer.begin() + 33), Concat({FromText("Song"), Repeat(0, 26)}));
}

// Updates a file without a trailer and without reading it first. The file must grow by exactly 128
// bytes, with the audio in front unchanged.
TEST(ID3v1Writer, AppendsTrailerWithoutCopyingAudio)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    // Audio whose last bytes look like text: none of it may reach the new trailer.
    const Bytes audio = Concat({Audio(900), Repeat('z', 128)});
    WriteFile(name, audio);
    ID3Tag tag;
    tag.AlbumV1("Disc");
    ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);

    const Bytes after = ReadFile(name);
    ASSERT_EQ(after.size(), audio.size() + 128);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + audio.size()), audio);
    // Fields that were not set become zero bytes, except the genre, which becomes 255. There is no
    // old trailer to keep values from, so the track ends up as 0, not 255.
    Bytes expected = TrailerBuilder().album("Disc").genre(255).bytes();
    EXPECT_EQ(Tail(after, 128), expected);

    ASSERT_EQ(tag.GetID3v1Tag(name), 2);
    EXPECT_EQ(tag.TitleV1(), "");
    EXPECT_EQ(tag.AlbumV1(), "Disc");
    EXPECT_EQ(tag.TrackV1(), 0);
    EXPECT_EQ(tag.GenreV1(), 255);
}

// The outcome of an update does not matter for the changed marks: they are gone after a failure
// too. A caller who wants to retry has to set the fields again, because a bare second update
// reports success and writes nothing new.
TEST(ID3v1Writer, FailedWriteStillClearsChangedFlags)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    const Bytes original = TrailerBuilder().title("Old").appendTo(Audio(1000));
    WriteFile(name, original);
    ::chmod(name.c_str(), 0444);
    ID3Tag tag;
    tag.TitleV1("New");
    {
        // Held only around the update that must be refused; the mode is restored after this scope
        // ends.
        PermissionsEnforced enforced;
        EXPECT_EQ(tag.UpdateID3v1Tag(name), kestrel::kPermissionDenied);
    }
    EXPECT_EQ(ReadFile(name), original);
    ::chmod(name.c_str(), 0644);
    // The flag was cleared by the failed update: the retry sends only keep markers.
    EXPECT_EQ(tag.UpdateID3v1Tag(name), 0);
    EXPECT_EQ(ReadFile(name), original);
    // The member keeps the new text although the file still has "Old", so the getters do not prove
    // what is on disk.
    EXPECT_EQ(tag.TitleV1(), "New");
}

// ClearGenreV1 writes genre 255 (no genre) over the genre that a trailer
// holds, and only at the next update: a GenreV1 let or a read in between
// undoes it, the other fields are merged as ever, and it is spent by the
// update that wrote it.
TEST(ID3v1Writer, ClearGenreWritesNoGenreOverAnExistingOne)
{
    struct Case {
        const char* name;
        // Gets the file name as well, because one case has to read the file between the clear and
        // the update.
        void (*set)(ID3Tag&, const std::string&);
        std::uint8_t genre; // the trailer's genre after the update
    } cases[] = {
        {"cleared", [](ID3Tag& t, const std::string&) { t.ClearGenreV1(); }, 255},
        {"a let of 255 keeps the genre there", [](ID3Tag& t, const std::string&) { t.GenreV1(255); }, 17},
        {"a let after the clear wins",
         [](ID3Tag& t, const std::string&) {
             t.ClearGenreV1();
             t.GenreV1(80);
         },
         80},
        {"a let of 255 after the clear keeps the genre",
         [](ID3Tag& t, const std::string&) {
             t.ClearGenreV1();
             t.GenreV1(255);
         },
         17},
        {"a read after the clear undoes it",
         [](ID3Tag& t, const std::string& file) {
             t.ClearGenreV1();
             // A failed ASSERT leaves only this lambda, not the test, so the loop would go on with
             // the case.
             ASSERT_EQ(t.GetID3v1Tag(file), 2);
         },
         17},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.file("song.mp3");
        const Bytes original =
            TrailerBuilder().fill(' ').title("Old").artist("Band").track(4).genre(17).appendTo(Audio(1000));
        WriteFile(name, original);
        ID3Tag tag;
        // Must run before the title is set: the case that reads the file would otherwise drop the
        // pending title, and the comparison below would fail.
        c.set(tag, name);
        tag.TitleV1("New");
        ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);
        Bytes expected = original;
        const Bytes title = Concat({FromText("New"), Repeat(0, 27)});
        // 125 bytes before the end is 3 bytes into the 128-byte trailer, where the title starts.
        // All else in `expected` stays as in the original, including the space padding of the
        // artist, apart from the genre in the last byte.
        std::copy(title.begin(), title.end(), expected.end() - 125);
        expected.back() = c.genre;
        EXPECT_EQ(ReadFile(name), expected);

        // Spent: a later update of another field keeps the genre written.
        WriteFile(name, original);
        // The same tag object is used on a restored file whose genre is 17. Had the clear or the
        // let of 80 stayed pending, this update would write 255 or 80 again.
        tag.ArtistV1("Other");
        ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);
        EXPECT_EQ(ReadFile(name).back(), 17);
    }
    // A trailer appended to a file without one gets no genre either way.
    const std::string bare = dir.file("bare.mp3");
    WriteFile(bare, Audio(1000));
    ID3Tag tag;
    tag.ClearGenreV1();
    EXPECT_EQ(tag.GenreV1(), 255);
    ASSERT_EQ(tag.UpdateID3v1Tag(bare), 0);
    EXPECT_EQ(ReadFile(bare), TrailerBuilder().genre(255).appendTo(Audio(1000)));
}

// The file is the audio, then the "Outer" trailer, then "Inner" at the very end. Each removal cuts
// one block of 128 bytes, so the size goes from 1256 to 1128 to 1000, and the third call succeeds
// without cutting audio.
TEST(ID3v1Remover, CutsOnlyATrailer)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    const Bytes audio = Audio(1000);
    WriteFile(name, TrailerBuilder().title("Inner").appendTo(TrailerBuilder().title("Outer").appendTo(audio)));
    ID3Tag tag;
    EXPECT_EQ(tag.RemoveID3v1Tag(name), 0);
    EXPECT_EQ(ReadFile(name).size(), audio.size() + 128);
    EXPECT_EQ(tag.RemoveID3v1Tag(name), 0); // the inner block began with TAG too
    EXPECT_EQ(ReadFile(name), audio);
    EXPECT_EQ(tag.RemoveID3v1Tag(name), 0); // none left: nothing changes
    EXPECT_EQ(ReadFile(name), audio);
}

// Removal works on the file alone. The members still describe the last read, so TagPresentV1 stays
// true until another read, even though the trailer is gone.
TEST(ID3v1Remover, KeepsTheMembersOfTheLastRead)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    WriteFile(name, TrailerBuilder().title("Song").appendTo(Audio(1000)));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1Tag(name), 2);
    ASSERT_EQ(tag.RemoveID3v1Tag(name), 0);
    EXPECT_TRUE(tag.TagPresentV1());
    EXPECT_EQ(tag.TitleV1(), "Song");
}

// Every ID3v1 operation refuses bad input with its code and leaves the file alone.
TEST(ID3v1BadInput, EveryOperationGivesItsCodeAndChangesNothing)
{
    enum class Prepare { Missing, Folder, NoRead, NoWrite, Short, EmptyName };
    struct Case {
        const char* name;
        Prepare prepare;
        // Expected codes of the three calls, made in this order on the same path.
        std::int32_t read, update, remove;
    } cases[] = {
        {"missing file", Prepare::Missing, kestrel::kFileNotFound, kestrel::kFileNotFound, kestrel::kFileNotFound},
        {"folder", Prepare::Folder, kestrel::kPathFileAccessError, kestrel::kPathFileAccessError,
         kestrel::kPathFileAccessError},
        {"no read permission", Prepare::NoRead, kestrel::kPermissionDenied, kestrel::kPermissionDenied,
         kestrel::kPermissionDenied},
        {"no write permission", Prepare::NoWrite, 2, kestrel::kPermissionDenied, kestrel::kPermissionDenied},
        {"257 bytes", Prepare::Short, kestrel::kFileTooShort, kestrel::kFileTooShort, kestrel::kFileTooShort},
        {"empty name", Prepare::EmptyName, kestrel::kBadFileName, kestrel::kBadFileName, kestrel::kBadFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, since the cases leave a directory or a file with restricted
        // permissions under the same name.
        TempDir dir;
        std::string name = dir.file("song.mp3");
        Bytes content = TrailerBuilder().title("Song").appendTo(Audio(1000));
        switch (c.prepare) {
        case Prepare::Missing:
            break;
        case Prepare::Folder:
            ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
            break;
        // Mode 0200 allows writing but not reading. Update and removal are refused as well, since
        // both have to look at the existing bytes first.
        case Prepare::NoRead:
            WriteFile(name, content);
            ::chmod(name.c_str(), 0200);
            break;
        case Prepare::NoWrite:
            WriteFile(name, content);
            ::chmod(name.c_str(), 0444);
            break;
        case Prepare::Short:
            // 129 + 128 = 257 bytes, one below the smallest size that is accepted, with a complete
            // trailer in it.
            content = TrailerBuilder().title("Song").appendTo(Audio(129));
            WriteFile(name, content);
            break;
        case Prepare::EmptyName:
            name.clear();
            break;
        }
        // Marks the cases that leave a regular file whose content can be compared at the end.
        const bool isFile = c.prepare != Prepare::Missing && c.prepare != Prepare::Folder && !name.empty();
        // Created after the file is prepared and kept until the end of the iteration, so it covers
        // all three calls.
        PermissionsEnforced enforced;
        ID3Tag tag;
        EXPECT_EQ(tag.GetID3v1Tag(name), c.read);
        EXPECT_EQ(tag.TagPresentV1(), c.read == 2);
        // Set after the read, which would have dropped them. With changes pending, the update has
        // something to write and cannot pass merely by having nothing to do.
        tag.TitleV1("Changed");
        tag.TrackV1(1);
        EXPECT_EQ(tag.UpdateID3v1Tag(name), c.update);
        EXPECT_EQ(tag.RemoveID3v1Tag(name), c.remove);
        // The mode is restored first, because the file without read permission could not be read
        // back otherwise.
        if (isFile) {
            ::chmod(name.c_str(), 0644);
            EXPECT_EQ(ReadFile(name), content);
        }
    }
}

// Has an independent reader, Python's mutagen, parse the trailer, so that a mistake shared by the
// reader and the writer here cannot go unnoticed.
TEST(ID3v1Interop, MutagenReadsTheTrailerWeWrite)
{
    TempDir dir;
    const std::string name = dir.file("song.mp3");
    MakeMp3(name, {.seconds = 1});
    ID3Tag tag;
    // Confirms that the generated file has no trailer yet, so the update below appends one and all
    // values come from the setters.
    ASSERT_EQ(tag.GetID3v1Tag(name), 1);
    tag.TitleV1("Caf\xC3\xA9 Song");
    tag.ArtistV1("The Band");
    tag.AlbumV1("Disc");
    tag.YearV1("2026");
    tag.CommentsV1("Notes");
    tag.TrackV1(7);
    tag.GenreV1(17);
    ASSERT_EQ(tag.UpdateID3v1Tag(name), 0);

    // The script hands just the last 128 bytes to the parser, so no other tag in the file can
    // supply the values. The comment is looked up by prefix because mutagen's keys for COMM frames
    // carry more than the frame name.
    const CommandResult r = RunPython(R"(
import sys
from mutagen.id3 import ParseID3v1
with open(sys.argv[1], 'rb') as f:
    f.seek(-128, 2)
    frames = ParseID3v1(f.read())
for key in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'TRCK'):
    print(key, str(frames[key]))
print('TCON', frames['TCON'].genres[0])
print('COMM', str([v for k, v in frames.items() if k.startswith('COMM')][0]))
)",
                                      {name});
    ASSERT_EQ(r.status, 0);
    // Genre 17 comes back by its name, Rock, and the title, stored as Latin-1, is printed as UTF-8
    // again.
    EXPECT_EQ(r.output, "TIT2 Caf\xC3\xA9 Song\nTPE1 The Band\nTALB Disc\nTDRC 2026\nTRCK 7\nTCON Rock\nCOMM Notes\n");
}

} // namespace
