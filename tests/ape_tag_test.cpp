// The APEv2 tag at the end of an MP3 file: where it stands, its items,
// malformed tags, writes through the end-of-file write path (placement,
// size limits, kills), and what mutagen's APEv2 module makes of it.
#include <kestrel/APETag.h>
#include <kestrel/Error.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <nlohmann/json.hpp>

#include "io/CopyBack.h"
#include "io/LockedFile.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/KilledWrites.h"
#include "support/MpegBuilders.h"
#include "support/TrailerBuilder.h"
#include "support/TrailingBuilders.h"

namespace kestrel {
namespace {

using test::APETagBuilder;
using test::Bytes;
using test::Concat;
using test::TempDir;

const Bytes kAudio = test::Audio(3000);
const Bytes kTrailer = test::TrailerBuilder().title("Song").bytes();

APETagBuilder TwoItems()
{
    return APETagBuilder().item("Artist", "Band").item("REPLAYGAIN_TRACK_GAIN", "-6.54 dB");
}

std::vector<std::pair<std::string, std::string>> TextsOf(const APETag& tag)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const APEItem& item : tag.items)
        texts.emplace_back(item.key, item.Text());
    return texts;
}

// The text items as mutagen's APEv2 module reads them: {key: [values]}, or
// null when it finds no tag.
nlohmann::json MutagenAPE(const std::string& file)
{
    const test::CommandResult r = test::RunPython(R"py(
import json, sys
import mutagen.apev2 as ape
try:
    tag = ape.APEv2(sys.argv[1])
except ape.APENoHeaderError:
    print("null"); sys.exit(0)
out = {}
for key, value in tag.items():
    if value.kind == ape.TEXT:
        out[key] = list(value)
    elif value.kind == ape.EXTERNAL:
        out[key] = [str(value)]
    else:
        out[key] = value.value.hex()
print(json.dumps(out))
)py",
                                                  {file});
    EXPECT_EQ(r.status, 0) << file;
    return r.status == 0 ? nlohmann::json::parse(r.output) : nlohmann::json();
}

// Every place a tag is found: with and without its header, version 1 and
// 2, before or without an ID3v1 trailer, after or before a Lyrics3 block,
// behind an ID3v2 tag, before an appended ID3v2 tag.
TEST(APETag, ReadsTheTagWhereverItStands)
{
    const Bytes tag = TwoItems().bytes();
    const Bytes noHeader = TwoItems().header(false).bytes();
    const Bytes v1 = TwoItems().header(false).version(1000).bytes();
    const Bytes lyrics = test::Lyrics3v2({{"IND", "00"}, {"LYR", "La la"}});
    const Bytes id3 = test::ID3v2Tag(400);
    struct Case {
        const char* name;
        Bytes before, tag, after;
        std::int32_t version;
        bool header;
    } cases[] = {
        {"at the end", kAudio, tag, {}, 2000, true},
        {"footer only", kAudio, noHeader, {}, 2000, false},
        {"APEv1", kAudio, v1, {}, 1000, false},
        {"before ID3v1", kAudio, tag, kTrailer, 2000, true},
        {"footer only before ID3v1", kAudio, noHeader, kTrailer, 2000, false},
        {"after Lyrics3v2", Concat({kAudio, lyrics}), tag, kTrailer, 2000, true},
        {"before Lyrics3v2", kAudio, tag, Concat({lyrics, kTrailer}), 2000, true},
        {"after an ID3v2 tag", Concat({id3, kAudio}), tag, kTrailer, 2000, true},
        {"before an appended ID3v2 tag", kAudio, tag, Concat({test::ID3v2TagWithFooter(200), kTrailer}), 2000, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        test::WriteFile(file, Concat({c.before, c.tag, c.after}));
        APETag read;
        ASSERT_EQ(ReadAPETag(file, read), 0);
        EXPECT_EQ(read.version, c.version);
        EXPECT_EQ(read.header, c.header);
        EXPECT_EQ(read.offset, static_cast<std::int64_t>(c.before.size()));
        EXPECT_EQ(read.size, static_cast<std::int64_t>(c.tag.size()));
        EXPECT_EQ(TextsOf(read), (std::vector<std::pair<std::string, std::string>>{
                                     {"Artist", "Band"}, {"REPLAYGAIN_TRACK_GAIN", "-6.54 dB"}}));
    }
}

TEST(APETag, ItemTypesFlagsAndValues)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes cover = {0xFF, 0xD8, 0x00, 0x01};
    test::WriteFile(file, Concat({kAudio,
                                  APETagBuilder()
                                      .item("Artist", std::string("One\0Two", 7))
                                      .item("Cover Art (Front)", cover, APETagBuilder::kBinary)
                                      .item("Lyrics Link", "http://example.com/l.txt", APETagBuilder::kLink)
                                      .item("Title", "T\xC3\xBCr", APETagBuilder::kReadOnly)
                                      .item("Comment", "caf\xE9") // not UTF-8
                                      .bytes(),
                                  kTrailer}));
    APETag tag;
    ASSERT_EQ(ReadAPETag(file, tag), 0);
    ASSERT_EQ(tag.items.size(), 5u);
    EXPECT_EQ(tag.Find("ARTIST")->Values(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(tag.Find("artist")->Text(), "One; Two");
    const APEItem* art = tag.Find("cover art (front)");
    EXPECT_EQ(art->type, APEItem::Type::Binary);
    EXPECT_EQ(art->value, ByteString(cover.begin(), cover.end()));
    EXPECT_TRUE(art->Values().empty());
    EXPECT_EQ(tag.Find("Lyrics Link")->type, APEItem::Type::ExternalLink);
    EXPECT_EQ(tag.Find("Lyrics Link")->Text(), "http://example.com/l.txt");
    EXPECT_TRUE(tag.Find("Title")->readOnly);
    EXPECT_EQ(tag.Find("Title")->Text(), "T\xC3\xBCr");
    EXPECT_EQ(tag.Find("Comment")->Text(), "caf\xC3\xA9");
    EXPECT_EQ(tag.Find("Genre"), nullptr);

    // A write keeps types and flags; a read-only item refuses changes.
    EXPECT_EQ(test::ErrorOf([&] { tag.Set("Title", {"New"}); }), kInvalidArgument);
    EXPECT_EQ(test::ErrorOf([&] { tag.Remove("title"); }), kInvalidArgument);
    tag.Set("Album", {"Record"});
    ASSERT_EQ(WriteAPETag(file, tag), 0);
    APETag again;
    ASSERT_EQ(ReadAPETag(file, again), 0);
    ASSERT_EQ(again.items.size(), 6u);
    for (std::size_t i = 0; i < tag.items.size(); ++i) {
        EXPECT_EQ(again.items[i].key, tag.items[i].key);
        EXPECT_EQ(again.items[i].type, tag.items[i].type);
        EXPECT_EQ(again.items[i].readOnly, tag.items[i].readOnly);
        EXPECT_EQ(again.items[i].value, tag.items[i].value);
    }
}

// The tag's own read-only flag is read and kept by an edit, which it does
// not stop; a tag without it is written without it; mutagen reads both.
TEST(APETag, TheTagsReadOnlyFlagIsReadAndKept)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    for (const bool flagged : {true, false}) {
        SCOPED_TRACE(flagged);
        APETagBuilder builder;
        builder.item("Artist", "Band");
        if (flagged)
            builder.readOnlyTag();
        test::WriteFile(file, Concat({kAudio, builder.bytes(), kTrailer}));
        APETag tag;
        ASSERT_EQ(ReadAPETag(file, tag), 0);
        EXPECT_EQ(tag.readOnly, flagged);
        tag.Set("Album", {"Record"});
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        APETag again;
        ASSERT_EQ(ReadAPETag(file, again), 0);
        EXPECT_EQ(again.readOnly, flagged);
        EXPECT_EQ(again.Find("Album")->Text(), "Record");
        const Bytes bytes = test::ReadFile(file);
        // Bit 0 of the flags of the header (after its preamble, version, size and count) and of the footer.
        const std::size_t footer = bytes.size() - 128 - 32;
        const std::size_t header = footer - static_cast<std::size_t>(again.size) + 32;
        EXPECT_EQ(bytes[header + 20] & 1, flagged ? 1 : 0);
        EXPECT_EQ(bytes[footer + 20] & 1, flagged ? 1 : 0);
        const test::CommandResult r = test::RunPython(
            "import sys, mutagen.apev2 as a\nt = a.APEv2(sys.argv[1])\nprint(t['Artist'], t['Album'])\n", {file});
        EXPECT_EQ(r.output, "Band Record\n");
        ASSERT_EQ(RemoveAPETag(file), 0);
    }
}

TEST(APETag, SetRefusesKeysAndValuesThatAPEv2Forbids)
{
    APETag tag;
    for (const char* key : {"A", "", "ID3", "tag", "OggS", "MP+", "K\xC3\xA9y", "Tab\tKey"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(test::ErrorOf([&] { tag.Set(key, {"x"}); }), kInvalidArgument);
    }
    EXPECT_EQ(test::ErrorOf([&] { tag.Set(std::string(256, 'k'), {"x"}); }), kInvalidArgument);
    EXPECT_EQ(test::ErrorOf([&] { tag.Set("Artist", {}); }), kInvalidArgument);
    tag.Set(std::string(255, 'k'), {"x"});
    tag.Set("Artist", {"A"});
    tag.Set("ARTIST", {"B", "C"});
    ASSERT_EQ(tag.items.size(), 2u);
    EXPECT_EQ(tag.items[1].key, "Artist");
    EXPECT_EQ(tag.items[1].Values(), (std::vector<std::string>{"B", "C"}));
    EXPECT_TRUE(tag.Remove("artist"));
    EXPECT_FALSE(tag.Remove("artist"));
}

// Each lie of a malformed tag makes it no tag; an edit refuses it and
// leaves the file as it was; removal drops the block where the footer's
// size fits the file.
TEST(APETag, MalformedTagIsNoTagAndOnlyRemovalTouchesIt)
{
    const auto item = [](std::uint32_t size, const std::string& key) {
        Bytes b;
        for (int shift = 0; shift < 32; shift += 8)
            b.push_back(static_cast<std::uint8_t>(size >> shift));
        b.insert(b.end(), 4, 0);
        b.insert(b.end(), key.begin(), key.end());
        return b;
    };
    struct Case {
        const char* name;
        Bytes tag;
        bool removable; // its extent lies within the file
    } cases[] = {
        {"more items than bytes", TwoItems().declaredCount(1000).bytes(), true},
        {"count far past the size", TwoItems().declaredCount(0xFFFFFFFF).bytes(), true},
        {"item past the footer", APETagBuilder().rawItem(Concat({item(5000, "Key"), {0}, test::FromText("v")})).bytes(),
         true},
        {"key without NUL", APETagBuilder().rawItem(item(0, "Keyvalue")).bytes(), true},
        {"one-letter key", APETagBuilder().item("K", "v").bytes(), true},
        {"key with a control character", APETagBuilder().item("K\x01y", "v").bytes(), true},
        {"header count differs", TwoItems().headerCount(1).bytes(), true},
        {"header flag, no header",
         [] {
             Bytes b = TwoItems().bytes();
             std::fill(b.begin(), b.begin() + 8, 'x');
             return b;
         }(),
         true},
        {"size larger than the file", TwoItems().header(false).declaredSize(0x7FFFFFF0).bytes(), false},
        {"size smaller than the items", TwoItems().header(false).declaredSize(40).bytes(), true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        const Bytes content = Concat({kAudio, c.tag, kTrailer});
        test::WriteFile(file, content);
        APETag tag;
        EXPECT_EQ(ReadAPETag(file, tag), 1);
        EXPECT_TRUE(tag.items.empty());
        EXPECT_EQ(tag.size > 0, c.removable);
        tag.Set("Artist", {"New"});
        EXPECT_EQ(WriteAPETag(file, tag), c.removable ? 1 : 0);
        if (c.removable) {
            EXPECT_EQ(test::ReadFile(file), content);
            ASSERT_EQ(RemoveAPETag(file), 0);
            // The footer's size gives where the block starts; what lies
            // before it stays.
            const Bytes after = test::ReadFile(file);
            ASSERT_GE(after.size(), kTrailer.size());
            EXPECT_EQ(Bytes(after.end() - 128, after.end()), kTrailer);
            EXPECT_TRUE(std::equal(after.begin(), after.end() - 128, content.begin()));
        } else {
            // No block is found: the new tag goes before the trailer, and
            // the bytes that claimed to be one stay where they were.
            EXPECT_EQ(RemoveAPETag(file), 0);
            EXPECT_EQ(test::ReadFile(file), content);
        }
    }
}

// Found by fuzzing: a tag shorter than 128 bytes at the very end, with
// "TAG" in the audio 128 bytes before the end, is still the tag (not an
// ID3v1 trailer), also after a write.
TEST(APETag, ShortTagAtTheEndAfterTagInTheAudio)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes tag = APETagBuilder().header(false).item("Artist", "A").bytes();
    Bytes audio = test::Audio(3000);
    std::copy_n("TAG", 3, audio.end() - (128 - tag.size()));
    test::WriteFile(file, Concat({audio, tag}));
    APETag read;
    ASSERT_EQ(ReadAPETag(file, read), 0);
    EXPECT_EQ(read.offset, static_cast<std::int64_t>(audio.size()));
    read.Set("Album", {"B"});
    ASSERT_EQ(WriteAPETag(file, read), 0);
    ASSERT_EQ(ReadAPETag(file, read), 0);
    EXPECT_EQ(read.items.size(), 2u);
}

// Found by fuzzing: a tag that starts within the first ten bytes must not
// turn them into an ID3v2 header (which would hide it); it is refused.
TEST(APETag, TagInTheFirstBytesKeepsWhatTheyDeclare)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    // "ID3" 3 0x80...: no header (its size is not syncsafe); "ID3" 3 "APETAG"... would be one.
    const Bytes content = Concat(
        {test::FromText("ID3\x03"), APETagBuilder().header(false).rawItem(Bytes(8, 0x80)).declaredCount(0).bytes()});
    test::WriteFile(file, content);
    APETag read;
    ASSERT_EQ(ReadAPETag(file, read), 0);
    read.Set("Artist", {"A"});
    EXPECT_EQ(WriteAPETag(file, read), kInvalidArgument);
    EXPECT_EQ(test::ReadFile(file), content);
}

// A new tag goes before an ID3v1 trailer and a Lyrics3 block before it,
// where mutagen reads it; edits and removal keep every other byte.
TEST(APETag, WritesWhereReadersLookAndKeepsWhatFollows)
{
    const Bytes lyrics = test::Lyrics3v2({{"LYR", "La la"}});
    struct Case {
        const char* name;
        Bytes before, after;
    } cases[] = {
        {"no trailer", kAudio, {}},
        {"ID3v1", kAudio, kTrailer},
        {"Lyrics3v2 and ID3v1", kAudio, Concat({lyrics, kTrailer})},
        {"ID3v2 before the audio", Concat({test::ID3v2Tag(300), kAudio}), kTrailer},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        test::WriteFile(file, Concat({c.before, c.after}));
        APETag tag;
        ASSERT_EQ(ReadAPETag(file, tag), 1);
        tag.Set("Artist", {"Band", "Guest"});
        tag.Set("REPLAYGAIN_TRACK_GAIN", {"-6.54 dB"});
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        Bytes written = test::ReadFile(file);
        const std::size_t tagSize = written.size() - c.before.size() - c.after.size();
        EXPECT_TRUE(std::equal(c.before.begin(), c.before.end(), written.begin()));
        EXPECT_TRUE(std::equal(c.after.rbegin(), c.after.rend(), written.rbegin()));
        EXPECT_EQ(MutagenAPE(file),
                  (nlohmann::json{{"Artist", {"Band", "Guest"}}, {"REPLAYGAIN_TRACK_GAIN", {"-6.54 dB"}}}));

        // Growing, shrinking and emptying the tag moves what follows.
        ASSERT_EQ(ReadAPETag(file, tag), 0);
        tag.Set("Comment", {std::string(5000, 'c')});
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        EXPECT_EQ(test::ReadFile(file).size(), written.size() + 8 + 8 + 5000);
        tag.Remove("Comment");
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        EXPECT_EQ(test::ReadFile(file), written);
        EXPECT_EQ(tagSize, static_cast<std::size_t>(tag.size));
        tag.items.clear();
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        EXPECT_EQ(test::ReadFile(file), Concat({c.before, c.after}));
        EXPECT_EQ(RemoveAPETag(file), 1);
        EXPECT_EQ(test::Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
}

TEST(APETag, ReadsWhatMutagenWrites)
{
    TempDir dir;
    for (const bool trailer : {false, true}) {
        SCOPED_TRACE(trailer ? "before ID3v1" : "at the end");
        const std::string file = dir.file("song.mp3");
        test::WriteFile(file, trailer ? Concat({kAudio, kTrailer}) : kAudio);
        const test::CommandResult r = test::RunPython(R"py(
import sys
import mutagen.apev2 as ape
tag = ape.APEv2()
tag["Artist"] = ["Band", "B\u00e4nd"]
tag["REPLAYGAIN_ALBUM_PEAK"] = "0.988553"
tag["Cover Art (Front)"] = ape.APEValue(b"cover.jpg\x00\xff\xd8", ape.BINARY)
tag["Source"] = ape.APEValue("http://example.com/", ape.EXTERNAL)
tag.save(sys.argv[1])
)py",
                                                      {file});
        ASSERT_EQ(r.status, 0);
        APETag tag;
        ASSERT_EQ(ReadAPETag(file, tag), 0);
        EXPECT_EQ(tag.Find("artist")->Values(), (std::vector<std::string>{"Band", "B\xC3\xA4nd"}));
        EXPECT_EQ(tag.Find("REPLAYGAIN_ALBUM_PEAK")->Text(), "0.988553");
        EXPECT_EQ(tag.Find("Cover Art (Front)")->type, APEItem::Type::Binary);
        EXPECT_EQ(tag.Find("Cover Art (Front)")->value.size(), 12u);
        EXPECT_EQ(tag.Find("Source")->type, APEItem::Type::ExternalLink);
        // mutagen appends a new tag after an ID3v1 trailer, which stays.
        if (trailer) {
            const Bytes content = test::ReadFile(file);
            EXPECT_NE(std::search(content.begin(), content.end(), kTrailer.begin(), kTrailer.end()), content.end());
        }
        // What we write back of it, mutagen reads as it wrote it.
        const nlohmann::json before = MutagenAPE(file);
        tag.Set("Album", {"Record"});
        ASSERT_EQ(WriteAPETag(file, tag), 0);
        nlohmann::json expected = before;
        expected["Album"] = {"Record"};
        EXPECT_EQ(MutagenAPE(file), expected);
    }
}

// A write stopped at any byte (a full disk; here a file size limit) leaves
// the file as it was, or the complete new one.
TEST(APETag, AWriteThatStopsAtAnyPointChangesNothing)
{
    TempDir dir;
    test::OpenToAll(dir.path());
    const std::string file = dir.file("song.mp3");
    const Bytes content = Concat({kAudio, TwoItems().bytes(), kTrailer});
    APETag grown;
    test::WriteFile(file, content);
    ASSERT_EQ(ReadAPETag(file, grown), 0);
    grown.Set("Comment", {std::string(3000, 'c')});
    test::WriteFile(file, content);
    ASSERT_EQ(WriteAPETag(file, grown), 0);
    const Bytes fresh = test::ReadFile(file);
    for (std::int64_t limit = 0; limit <= static_cast<std::int64_t>(fresh.size()) + 500; limit += 397) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        test::WriteFile(file, content);
        const test::Outcome outcome = test::RunWithFileSizeLimit(limit, [&] { return WriteAPETag(file, grown); });
        EXPECT_FALSE(outcome.crashed);
        const bool fits = limit >= static_cast<std::int64_t>(fresh.size());
        EXPECT_EQ(outcome.result, fits ? 0 : kDeviceIOError);
        EXPECT_EQ(test::ReadFile(file), fits ? fresh : content);
        EXPECT_EQ(test::Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
}

// A kill at any point of the write leaves the old file or a record that
// the next write (here: opening it for one) finishes into the new one.
TEST(APETag, KilledWriteIsFinishedByTheNextWrite)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes content = Concat({kAudio, TwoItems().bytes(), test::Audio(200'000), kTrailer});
    // The APE tag is the one before the trailer; the bytes between are no tag.
    test::WriteFile(file, Concat({kAudio, test::Audio(200'000), TwoItems().bytes(), kTrailer}));
    const Bytes old = test::ReadFile(file);
    APETag tag;
    ASSERT_EQ(ReadAPETag(file, tag), 0);
    tag.Set("Comment", {std::string(400'000, 'c')});
    ASSERT_EQ(WriteAPETag(file, tag), 0);
    const Bytes fresh = test::ReadFile(file);
    int cut = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::WriteFile(file, old);
        const bool left = test::KillOnceRecorded(
            file, [&] { WriteAPETag(file, tag); }, round * 100);
        cut += left;
        {
            const modID3::LockedFile next(file);
        }
        const Bytes after = test::ReadFile(file);
        EXPECT_TRUE(after == old || after == fresh);
        EXPECT_TRUE(after == fresh || !left);
        EXPECT_EQ(test::Entries(dir.path()), (std::vector<std::string>{"song.mp3"}));
    }
    std::cout << "[   NOTE   ] " << cut << " of 8 kills left a record to finish\n";
}

// A file with another hard link keeps its identity: the record path writes
// it in place. Where the folder takes no record, the file is built anew.
TEST(APETag, HardLinksAndFoldersThatTakeNoRecord)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, Concat({kAudio, kTrailer}));
    ASSERT_EQ(::link(file.c_str(), dir.file("other.mp3").c_str()), 0);
    APETag tag;
    tag.Set("Artist", {"Band"});
    ASSERT_EQ(WriteAPETag(file, tag), 0);
    EXPECT_EQ(test::ReadFile(dir.file("other.mp3")), test::ReadFile(file));

    // Read-only folder: neither a record nor a new file can be made there.
    test::WriteFile(dir.file("third.mp3"), Concat({kAudio, kTrailer}));
    test::OpenToAll(dir.path());
    ::chmod(dir.file("third.mp3").c_str(), 0666);
    ::chmod(dir.path().c_str(), 0555);
    const test::Outcome outcome = test::RunUnprivileged([&] { return WriteAPETag(dir.file("third.mp3"), tag); });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(outcome.result, kPermissionDenied);
    EXPECT_EQ(test::ReadFile(dir.file("third.mp3")), Concat({kAudio, kTrailer}));
}

// A file that someone else put in place of the one read is not written
// with the tag read from the first (the folder is open to them).
TEST(APETag, FileSwappedInAfterTheReadIsNotWritten)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, Concat({kAudio, TwoItems().bytes(), kTrailer}));
    APETag tag;
    ASSERT_EQ(ReadAPETag(file, tag), 0);
    const Bytes planted = Concat({test::Audio(500), kTrailer});
    test::WriteFile(dir.file("planted.mp3"), planted);
    ASSERT_EQ(::chown(dir.file("planted.mp3").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::rename(dir.file("planted.mp3").c_str(), file.c_str()), 0);
    tag.Set("Album", {"Record"});
    EXPECT_EQ(WriteAPETag(file, tag), kPathFileAccessError);
    EXPECT_EQ(test::ReadFile(file), planted);
    // A tag made anew (not read) may go into any file.
    APETag fresh;
    fresh.Set("Album", {"Record"});
    EXPECT_EQ(WriteAPETag(file, fresh), 0);
}

TEST(APETag, MissingAndSpecialFiles)
{
    TempDir dir;
    APETag tag;
    EXPECT_EQ(ReadAPETag(dir.file("none.mp3"), tag), kFileNotFound);
    EXPECT_EQ(ReadAPETag(dir.path(), tag), kPathFileAccessError);
    EXPECT_EQ(RemoveAPETag(dir.file("none.mp3")), kFileNotFound);
    tag.Set("Artist", {"x"});
    EXPECT_EQ(WriteAPETag(dir.file("none.mp3"), tag), kFileNotFound);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_NE(ReadAPETag(dir.file("fifo"), tag), 0);
    EXPECT_NE(WriteAPETag(dir.file("fifo"), tag), 0);
}

// The tags of other libraries' test files read as mutagen reads them.
TEST(APETag, PeerFilesReadAsMutagenReadsThem)
{
    std::string folder;
    const std::vector<std::string> files = test::PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files in " << folder;
    int tags = 0;
    for (const std::string& file : files) {
        const Bytes content = test::ReadFile(file);
        const std::string marker = "APETAGEX";
        if (std::search(content.begin(), content.end(), marker.begin(), marker.end()) == content.end())
            continue;
        SCOPED_TRACE(file);
        APETag tag;
        const std::int32_t r = ReadAPETag(file, tag);
        const nlohmann::json theirs = MutagenAPE(file);
        std::cout << "[   NOTE   ] " << file << ": "
                  << (r == 0 ? std::to_string(tag.items.size()) + " items" : "no tag")
                  << (theirs.is_null() ? ", mutagen: no tag" : "") << "\n";
        if (r != 0 || theirs.is_null())
            continue;
        ++tags;
        nlohmann::json ours = nlohmann::json::object();
        for (const APEItem& item : tag.items)
            ours[item.key] = item.type == APEItem::Type::Binary
                                 ? nlohmann::json(test::Hex(Bytes(item.value.begin(), item.value.end())))
                                 : nlohmann::json(item.Values());
        EXPECT_EQ(ours, theirs);
    }
    EXPECT_GT(tags, 0);
}

} // namespace
} // namespace kestrel
