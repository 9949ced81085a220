// Lyrics3 blocks before the ID3v1 trailer: the fields of v2 with the size
// checks of the format, v1, the IMG field's links, and removal.
#include <kestrel/APETag.h>
#include <kestrel/Lyrics3.h>

#include <gtest/gtest.h>

#include <iostream>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/TrailerBuilder.h"
#include "support/TrailingBuilders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Concat;
using test::TempDir;

const Bytes kAudio = test::Audio(3000);
const Bytes kTrailer = test::TrailerBuilder().title("Song").bytes();

// Puts id and text of the fields into pairs, in block order, so that one EXPECT_EQ compares the
// whole list.
std::vector<std::pair<std::string, std::string>> FieldsOf(const Lyrics3& block)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (const Lyrics3::Field& f : block.fields)
        fields.emplace_back(f.id, f.text);
    return fields;
}

TEST(Lyrics3, ReadsEveryFieldOfAVersion2Block)
{
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"IND", "110"},    {"LYR", "[00:01]La la\r\n[00:05]Caf\xE9"},
        {"INF", "Ripped"}, {"AUT", "Writer"},
        {"EAL", "Album"},  {"EAR", "Artist"},
        {"ETT", "Title"},  {"IMG", "cover.jpg||Front||[00:00]\r\nhttp://example.com/b.png||Back||"},
    };
    const Bytes block = test::Lyrics3v2(fields);
    TempDir dir;
    struct Case {
        const char* name;
        Bytes before, after;
    } cases[] = {
        {"before ID3v1", kAudio, kTrailer},
        {"after an APEv2 tag", Concat({kAudio, test::APETagBuilder().item("Artist", "A").bytes()}), kTrailer},
        {"before an APEv2 tag", kAudio, Concat({test::APETagBuilder().item("Artist", "A").bytes(), kTrailer})},
    };
    // The layouts share one file name. Each round writes the file anew, because the round before
    // has removed its block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        test::WriteFile(file, Concat({c.before, block, c.after}));
        Lyrics3 read;
        ASSERT_EQ(ReadLyrics3(file, read), 0);
        EXPECT_EQ(read.version, 2);
        // The block starts right behind the bytes before it, at 3000 when only the audio precedes,
        // and its size covers it from LYRICSBEGIN to the end mark.
        EXPECT_EQ(read.offset, static_cast<std::int64_t>(c.before.size()));
        EXPECT_EQ(read.size, static_cast<std::int64_t>(block.size()));
        ASSERT_EQ(read.fields.size(), fields.size());
        // The block holds é as the single Latin-1 byte E9; Text gives it as UTF-8, C3 A9. An id
        // that the block lacks gives an empty text.
        EXPECT_EQ(read.Text("LYR"), "[00:01]La la\r\n[00:05]Caf\xC3\xA9");
        EXPECT_EQ(read.Text("ETT"), "Title");
        EXPECT_EQ(read.Text("XYZ"), "");
        // CR LF parts the images of an IMG field and || the parts of one image. The second image
        // has no timestamp after its last ||.
        ASSERT_EQ(read.images.size(), 2u);
        EXPECT_EQ(read.images[0].location, "cover.jpg");
        EXPECT_EQ(read.images[0].description, "Front");
        EXPECT_EQ(read.images[0].timestamp, "[00:00]");
        EXPECT_EQ(read.images[1].location, "http://example.com/b.png");
        // The APEv2 tag beside it is read as well.
        APETag ape;
        // The conditional binds looser than ||, so this expects 0 when either side is longer than
        // plain audio or plain trailer, that is, when an APEv2 tag is there, and 1 otherwise.
        EXPECT_EQ(ReadAPETag(file, ape), c.before.size() > kAudio.size() || c.after.size() > kTrailer.size() ? 0 : 1);

        ASSERT_EQ(RemoveLyrics3(file), 0);
        EXPECT_EQ(test::ReadFile(file), Concat({c.before, c.after}));
        // With the block gone, a second removal finds nothing and says so with 1.
        EXPECT_EQ(RemoveLyrics3(file), 1);
    }
}

TEST(Lyrics3, Version1BeforeTheTrailer)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, Concat({kAudio, test::Lyrics3v1("Old lyrics\r\nline two"), kTrailer}));
    Lyrics3 read;
    ASSERT_EQ(ReadLyrics3(file, read), 0);
    EXPECT_EQ(read.version, 1);
    // Version 1 has no fields of its own; its whole text is given as one LYR field.
    EXPECT_EQ(FieldsOf(read), (std::vector<std::pair<std::string, std::string>>{{"LYR", "Old lyrics\r\nline two"}}));
    ASSERT_EQ(RemoveLyrics3(file), 0);
    EXPECT_EQ(test::ReadFile(file), Concat({kAudio, kTrailer}));

    // Without the trailer after it, "LYRICSEND" ends no block.
    test::WriteFile(file, Concat({kAudio, test::Lyrics3v1("Old lyrics")}));
    EXPECT_EQ(ReadLyrics3(file, read), 1);
    EXPECT_EQ(RemoveLyrics3(file), 1);
}

TEST(Lyrics3, MalformedBlockIsNoBlock)
{
    // Changes one byte of a sound block. LYRICSBEGIN takes 11 bytes, the id 3 and the field size
    // 5, so 11 + 3 + 4 is the last size digit of IND: 00002 becomes 00009. The block size at the
    // end stays right, so the block can still be found and removed.
    const auto withLie = [](std::size_t at, char c) {
        Bytes b = test::Lyrics3v2({{"IND", "00"}, {"LYR", "La la"}});
        b[at] = static_cast<std::uint8_t>(c);
        return b;
    };
    struct Case {
        const char* name;
        Bytes block;
        bool found; // the finder still takes it for a block (removable)
    } cases[] = {
        {"field size too large", withLie(11 + 3 + 4, '9'), true}, // IND00009
        {"field size not digits", withLie(11 + 3 + 4, 'x'), true},
        {"lower-case id", withLie(11, 'i'), true},
        {"block size not digits",
         [] {
             Bytes b = test::Lyrics3v2({{"LYR", "La"}});
             // The block ends in six size digits and the nine letters of LYRICS200, so 15 bytes
             // from the end is the first digit.
             b[b.size() - 15] = 'x';
             return b;
         }(),
         false},
        {"block size past LYRICSBEGIN",
         [] {
             Bytes b = test::Lyrics3v2({{"LYR", "La"}});
             // The last of the six digits. The block counts 11 + 3 + 5 + 2 = 21 bytes; 29 points 8
             // bytes too far back, into the audio, where no LYRICSBEGIN stands.
             b[b.size() - 10] = '9';
             return b;
         }(),
         false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        const Bytes content = Concat({kAudio, c.block, kTrailer});
        test::WriteFile(file, content);
        Lyrics3 read;
        // Reading refuses all the cases and must leave no half-read fields. Removal needs just the
        // outer frame of the block, so it still works where found is true and leaves the file as
        // it was elsewhere.
        EXPECT_EQ(ReadLyrics3(file, read), 1);
        EXPECT_TRUE(read.fields.empty());
        EXPECT_EQ(RemoveLyrics3(file), c.found ? 0 : 1);
        EXPECT_EQ(test::ReadFile(file), c.found ? Concat({kAudio, kTrailer}) : content);
    }
}

TEST(Lyrics3, PeerFiles)
{
    std::string folder;
    const std::vector<std::string> files = test::PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files in " << folder;
    int blocks = 0;
    TempDir dir;
    for (const std::string& file : files) {
        Lyrics3 read;
        if (ReadLyrics3(file, read) != 0)
            continue;
        SCOPED_TRACE(file);
        ++blocks;
        std::cout << "[   NOTE   ] " << file << ": Lyrics3 v" << read.version << ", " << read.fields.size()
                  << " fields\n";
        const Bytes content = test::ReadFile(file);
        // Removal runs on a copy, so the peer files stay as they are for other tests.
        const std::string copy = dir.file("copy.mp3");
        test::WriteFile(copy, content);
        ASSERT_EQ(RemoveLyrics3(copy), 0);
        Bytes expected = content;
        // The expected bytes come from the offset and size that the read gave, so this also proves
        // that both reads agree on where the block lies.
        expected.erase(expected.begin() + read.offset, expected.begin() + read.offset + read.size);
        EXPECT_EQ(test::ReadFile(copy), expected);
    }
    // Peer files without a block are passed over above; if none had one, the loop would have
    // checked nothing.
    EXPECT_GT(blocks, 0);
}

} // namespace
} // namespace kestrel
