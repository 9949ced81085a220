// The listing of a tag's frames (ID3Tag::FramesV2): what mutagen writes is
// listed field for field, frames kept as raw bytes are listed with their id
// and size, and the peer files list the frames that mutagen reads.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "id3v2/FrameHeader.h"
#include "id3v2/FrameTable.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Every kind of frame the listing has fields for, every encoding that the
// version has; the 2.4 frames in 2.4 only.
const char* const kListingFixture = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
encodings = [0, 1, 2, 3] if v == 4 else [0, 1]
text = lambda e, s: s if e else 'Latin ÄÖ'
t = m.ID3()
for e, id in zip(encodings, ['TIT2', 'TPE1', 'TALB', 'TCOM']):
    t.add(getattr(m, id)(encoding=e, text=[text(e, 'Ωμέγα %d' % e)]))
t.add(m.TPE2(encoding=1, text=['Band A', 'Band Б']))
for e in encodings:
    t.add(m.TXXX(encoding=e, desc=text(e, 'user Δ %d' % e) + str(e), text=[text(e, 'value Ж'), 'second']))
    t.add(m.COMM(encoding=e, lang=['eng', 'deu', 'fra', 'XXX'][e], desc=text(e, 'note %d' % e), text=[text(e, 'Kommentar Ω')]))
t.add(m.USLT(encoding=1, lang='ita', desc='verse', text='Lyrics line one\nline two Ж'))
t.add(m.WXXX(encoding=1, desc='site Δ', url='http://example.com/x'))
t.add(m.WOAR(url='http://artist.example/'))
t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='front', data=bytes(range(256)) * 3))
t.add(m.APIC(encoding=1, mime='image/png', type=4, desc='back Ж', data=b'\x89PNG \x00 \xff'))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'1234-abcd'))
t.add(m.PRIV(owner='WM/MediaClassPrimaryID', data=b'\x01\x02\x00\xff'))
t.add(m.POPM(email='rater@example.com', rating=196, count=17))
t.add(m.POPM(email='norating@example.com', rating=0))
t.add(m.PCNT(count=4242))
t.add(m.TSOP(encoding=1, text=['Artist, The']))
t.add(m.GEOB(encoding=0, mime='application/octet-stream', filename='f.bin', desc='object', data=b'\x00\x01'))
if v == 4:
    t.add(m.TDRC(encoding=0, text=['1999-05-01T10:20:30']))
    t.add(m.TMOO(encoding=3, text=['Calm']))
    t.add(m.TIPL(encoding=1, people=[['producer', 'Ann'], ['engineer', 'Bob']]))
else:
    t.add(m.TYER(encoding=0, text=['1999']))
    t.add(m.IPLS(encoding=1, people=[['producer', 'Ann']]))
t.save(path, v2_version=v)
)";

class FrameListingMutagen : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(FrameListingMutagen, ListsEveryFrameMutagenWroteFieldForField)
{
    const std::string path = MutagenTaggedFile(dir, kListingFixture, {std::to_string(GetParam())});
    const json dump = MutagenListing(path);
    ASSERT_EQ(dump["version"], GetParam());

    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto listing = tag.FramesV2();
    ASSERT_EQ(listing->Count(), static_cast<std::int32_t>(dump["frames"].size()));
    std::int32_t position = 0;
    for (const json& f : dump["frames"]) {
        const std::shared_ptr<FrameV2> frame = listing->Item(Value(++position));
        ExpectFrameAsMutagenReadsIt(*frame, f);
        EXPECT_TRUE(frame->Parsed()) << f["id"];
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FrameListingMutagen, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// Frames whose body is not read (an unknown kind, an encrypted frame, an
// encoding byte out of range) and a frame of size 0 are listed all the same,
// with their id, size and stored body; a compressed frame lists its fields.
TEST(FrameListing, ListsRawAndEmptyFramesWithIdAndSize)
{
    TempDir dir;
    const Bytes unknown = FromText("opaque bytes");
    Bytes badEncoding = UserTextBody(kLatin1, "desc", "text");
    badEncoding[0] = 7;
    const Bytes encrypted = Concat({Bytes{0x80}, FromText("secret")}); // method byte, then data
    const std::string path = dir.file("raw.mp3");
    WriteFile(path, Concat({ID3v2Builder(4)
                                .frame("XYZW", unknown)
                                .frame("TXXX", badEncoding)
                                .frame("TIT2", encrypted, 0x0004)
                                .compressedFrame("TALB", TextBody(kUtf8, "Packed album"))
                                .frame("TPE1", {})
                                .padding(64)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto listing = tag.FramesV2();
    ASSERT_EQ(listing->Count(), 5);

    struct Case {
        const char* id;
        std::uint32_t size;
        bool parsed;
        Bytes body;
    } cases[] = {
        {"XYZW", static_cast<std::uint32_t>(unknown.size()), false, unknown},
        {"TXXX", static_cast<std::uint32_t>(badEncoding.size()), false, badEncoding},
        {"TIT2", static_cast<std::uint32_t>(encrypted.size()), false, encrypted},
        {"TALB", 0, true, TextBody(kUtf8, "Packed album")},
        {"TPE1", 0, false, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const auto frame = listing->Item(Value(static_cast<int>(i + 1)));
        EXPECT_EQ(frame->ID(), c.id);
        if (std::string(c.id) != "TALB") {
            EXPECT_EQ(frame->Size(), static_cast<std::int32_t>(c.size));
        }
        EXPECT_EQ(frame->Parsed(), c.parsed);
        EXPECT_EQ(frame->Body(), c.body);
    }
    EXPECT_EQ(listing->Item(Value(4))->Text(), "Packed album");
    EXPECT_EQ(listing->Item(Value(4))->Encoding(), 3);
    EXPECT_EQ(listing->Item(Value(1))->Text(), "");
    EXPECT_THROW(listing->Item(Value(6)), Error);
    EXPECT_THROW(listing->Item(Value(4))->TextItem(2), Error);
}

// A listing stands for the file as read or written: pending changes do not
// show in it, the update's result does, and a new read without a tag lists
// nothing.
TEST(FrameListing, FollowsReadsAndUpdatesNotPendingChanges)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path,
              Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Old")).padding(32).build(), AudioFrames(2)}));
    ID3Tag tag;
    EXPECT_EQ(tag.FramesV2()->Count(), 0);
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto before = tag.FramesV2();
    tag.SetFrameV2("TIT2", Value("New"));
    tag.SetFrameV2("TPE1", Value("Artist"));
    EXPECT_EQ(tag.FramesV2()->Item(Value(1))->Text(), "Old");
    EXPECT_EQ(tag.FramesV2()->Count(), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const auto after = tag.FramesV2();
    ASSERT_EQ(after->Count(), 2);
    EXPECT_EQ(after->Item(Value(1))->Text(), "New");
    EXPECT_EQ(after->Item(Value(2))->ID(), "TPE1");
    EXPECT_EQ(before->Item(Value(1))->Text(), "Old"); // a listing never changes in place

    WriteFile(path, AudioFrames(2));
    EXPECT_EQ(tag.GetID3v2Tag(path), 1);
    EXPECT_EQ(tag.FramesV2()->Count(), 0);
}

// The listing is made when first asked, once: threads that ask at once
// all get the same one, whole; a read after it makes a new one.
TEST(FrameListing, IsMadeOnceWhenThreadsFirstAskAtOnce)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    ID3v2Builder builder(3);
    for (int i = 0; i < 40; ++i)
        builder.frame("TXXX", UserTextBody(kLatin1, "key " + std::to_string(i), "value"));
    WriteFile(path, Concat({builder.padding(32).build(), AudioFrames(2)}));
    for (int round = 0; round < 20; ++round) {
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        std::vector<std::shared_ptr<FramesV2>> seen(8);
        std::vector<std::thread> threads;
        for (auto& listing : seen)
            threads.emplace_back([&tag, &listing] { listing = tag.FramesV2(); });
        for (std::thread& t : threads)
            t.join();
        for (const auto& listing : seen) {
            ASSERT_EQ(listing, seen.front());
            EXPECT_EQ(listing->Count(), 40);
        }
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        EXPECT_NE(tag.FramesV2(), seen.front());
        EXPECT_EQ(tag.FramesV2()->Count(), 40);
    }
}

// The peer files: every file that mutagen reads lists the frames mutagen
// names, in the same order (an ID3v2.2 id, or one padded into a 2.3 tag as
// iTunes writes them, by its 2.3 form, as mutagen names it). The listing
// shows every frame the tag holds, so it may hold more: mutagen passes over
// frames of size 0 or whose fields hold nothing (an encoding byte, a
// language, empty strings: mutagen takes them for broken), frames whose id
// is no id, frames of kinds it does not know (its unknown_frames) and frames
// whose body it cannot parse, and merges a repeated frame into the first
// one. So mutagen's ids must be a subsequence of the listing's, and every
// frame that mutagen leaves out must be one of those cases as far as they
// can be told from outside.
TEST(FrameListing, PeerFilesListTheFramesMutagenReads)
{
    std::string folder;
    const std::vector<std::string> files = PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files at " << folder;
    const json dumps = MutagenListings(files);
    int compared = 0;
    for (const std::string& file : files) {
        const json& dump = dumps[file];
        if (dump.is_null() || dump["version"] == 0)
            continue;
        SCOPED_TRACE(file);
        ID3Tag tag;
        if (tag.GetID3v2Tag(file) != 2)
            continue; // a tag that mutagen finds where the file does not start with it
        ++compared;
        std::vector<std::string> theirs;
        for (const json& f : dump["frames"])
            theirs.push_back(f["id"]);
        const auto has = [](const json& list, const std::string& id) {
            return std::find(list.begin(), list.end(), json(id)) != list.end();
        };
        std::size_t next = 0;
        for (const auto& frame : *tag.FramesV2()) {
            const std::string trimmed = id3v2::TrimmedFrameID(frame->ID());
            const std::string id = trimmed.size() == 3 ? std::string(id3v2::V23FrameID(trimmed)) : trimmed;
            if (next < theirs.size() && id == theirs[next]) {
                ++next;
                continue;
            }
            const bool isId =
                std::all_of(id.begin(), id.end(), [](char c) { return std::isupper(c) || std::isdigit(c); });
            const bool holdsNothing = frame->Parsed() && frame->Text().empty() && frame->Description().empty() &&
                                      frame->URL().empty() && frame->Owner().empty() && frame->Email().empty() &&
                                      frame->Data().empty() && frame->Counter() == 0;
            EXPECT_TRUE(frame->Size() <= 1 || holdsNothing || !isId || id.size() != 4 ||
                        has(dump["unknown"], frame->ID()) || has(json(theirs), id) || !frame->Parsed())
                << frame->ID() << " of size " << frame->Size() << " is listed, mutagen has none";
        }
        EXPECT_EQ(next, theirs.size()) << "mutagen names " << (next < theirs.size() ? theirs[next] : "")
                                       << " that the listing lacks";
    }
    EXPECT_GT(compared, 20);
}

// The listing of a tag that holds none outlives the call: a loop over
// *tag.FramesV2() keeps no reference to it (caught by ASan before).
TEST(FrameListing, EmptyListingOutlivesTheCallThatGaveIt)
{
    TempDir dir;
    const std::string shortFile = dir.file("short.mp3");
    WriteFile(shortFile, ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "T")).build());
    ID3Tag fresh, stoppedAtTheTrailer;
    ASSERT_EQ(stoppedAtTheTrailer.GetID3v1v2Tag(shortFile), kFileTooShort); // the ID3v2 tag is not read
    for (ID3Tag* tag : {&fresh, &stoppedAtTheTrailer}) {
        int listed = 0;
        for (const auto& frame : *tag->FramesV2())
            listed += frame ? 1 : 0;
        EXPECT_EQ(listed, 0);
        EXPECT_EQ(tag->FramesV2()->Count(), 0);
    }
}

} // namespace
} // namespace kestrel::test
