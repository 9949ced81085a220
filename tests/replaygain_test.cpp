// The ReplayGain view against each writer's form (TXXX of foobar2000 and
// mutagen, RVA2, APEv2 of MP3Gain and foobar2000, MP3Gain's undo data), and
// the copy of APEv2 values into TXXX frames.
#include <kestrel/APETag.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/ReplayGain.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/TrailerBuilder.h"
#include "support/TrailingBuilders.h"

namespace kestrel {
namespace {

using Quantity = ReplayGain::Quantity;
using test::APETagBuilder;
using test::Bytes;
using test::Concat;
using test::TempDir;

// Both tests with gain values lay a file out as these audio bytes, then an APEv2 tag or nothing,
// then the trailer. The APEv2 tag therefore ends 128 bytes before the end of the file, and a
// reader that looks only at the very end misses it.
const Bytes kAudio = test::Audio(3000);
const Bytes kTrailer = test::TrailerBuilder().title("Song").bytes();

// Writes ID3v2 frames with mutagen into the file: the program's lines, run
// with `tag` an ID3 object, saved in version v2_version.
void MutagenID3(const std::string& file, const std::string& frames, int version = 4)
{
    // The frames are pasted into the program as source, so their lines must start at column zero.
    // The file name travels as an argument instead and needs no Python quoting.
    const test::CommandResult r =
        test::RunPython("import sys\nfrom mutagen.id3 import ID3, TXXX, RVA2\ntag = ID3()\n" + frames +
                            "\ntag.save(sys.argv[1], v2_version=" + std::to_string(version) + ")\n",
                        {file});
    // A failed ASSERT leaves only this helper. The calling test goes on, and then fails on the
    // readings as well.
    ASSERT_EQ(r.status, 0);
}

// One reading as it must come back. The source names the kind of tag and then the key as the file
// spells it, so a lower-case TXXX description stays lower-case.
struct Expected {
    Quantity quantity;
    double value;
    const char* source;
};

// Compares position by position, so the order of the readings is tested along with their content.
void ExpectReadings(const ReplayGain& gain, const std::vector<Expected>& expected)
{
    // Must be an ASSERT: the loop below indexes the readings by the length of the expected list
    // and would run past the end of a shorter one.
    ASSERT_EQ(gain.readings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gain.readings[i].quantity, expected[i].quantity);
        EXPECT_NEAR(gain.readings[i].value, expected[i].value, 1e-4);
        EXPECT_EQ(gain.readings[i].source, expected[i].source);
    }
}

// Each case writes a fresh song, lets mutagen add its ID3v2 frames where the case has some, and
// checks the full list of readings before asking for the preferred one.
TEST(ReplayGain, EachWritersForm)
{
    struct Case {
        const char* name;
        std::string id3; // mutagen lines
        Bytes ape;
        // In order of preference: TXXX, then RVA2, then APEv2, whatever order the script adds the
        // frames in. In the last case RVA2 is added first, yet the track gains must come as -2.0,
        // -1.0, -3.0. The album gain "junk" is no number and must yield no reading at all.
        std::vector<Expected> expected;
    } cases[] = {
        {"foobar2000 TXXX",
         "tag.add(TXXX(encoding=1, desc='REPLAYGAIN_TRACK_GAIN', text=['-6.54 dB']))\n"
         "tag.add(TXXX(encoding=1, desc='REPLAYGAIN_TRACK_PEAK', text=['0.988553']))\n"
         "tag.add(TXXX(encoding=1, desc='REPLAYGAIN_ALBUM_GAIN', text=['-7.00 dB']))\n"
         "tag.add(TXXX(encoding=1, desc='REPLAYGAIN_ALBUM_PEAK', text=['1.000000']))",
         {},
         {{Quantity::TrackGain, -6.54, "TXXX:REPLAYGAIN_TRACK_GAIN"},
          {Quantity::TrackPeak, 0.988553, "TXXX:REPLAYGAIN_TRACK_PEAK"},
          {Quantity::AlbumGain, -7.0, "TXXX:REPLAYGAIN_ALBUM_GAIN"},
          {Quantity::AlbumPeak, 1.0, "TXXX:REPLAYGAIN_ALBUM_PEAK"}}},
        {"lower-case TXXX",
         "tag.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['+1.20 dB']))",
         {},
         {{Quantity::TrackGain, 1.2, "TXXX:replaygain_track_gain"}}},
        {"mutagen RVA2",
         "tag.add(RVA2(desc='track', channel=1, gain=-6.5, peak=0.5))\n"
         "tag.add(RVA2(desc='album', channel=1, gain=2.25, peak=0.25))",
         {},
         {{Quantity::TrackGain, -6.5, "RVA2:track"},
          {Quantity::TrackPeak, 0.5, "RVA2:track"},
          {Quantity::AlbumGain, 2.25, "RVA2:album"},
          {Quantity::AlbumPeak, 0.25, "RVA2:album"}}},
        {"MP3Gain APEv2",
         "",
         APETagBuilder()
             .item("MP3GAIN_MINMAX", "105,210")
             .item("REPLAYGAIN_TRACK_GAIN", "-3.100000 dB")
             .item("REPLAYGAIN_TRACK_PEAK", "0.812345")
             .item("MP3GAIN_UNDO", "+002,+002,N")
             .bytes(),
         {{Quantity::TrackGain, -3.1, "APEv2:REPLAYGAIN_TRACK_GAIN"},
          {Quantity::TrackPeak, 0.812345, "APEv2:REPLAYGAIN_TRACK_PEAK"}}},
        {"TXXX beats RVA2 beats APEv2",
         "tag.add(RVA2(desc='track', channel=1, gain=-1.0, peak=0.5))\n"
         "tag.add(TXXX(encoding=0, desc='REPLAYGAIN_TRACK_GAIN', text=['-2.00 dB']))",
         APETagBuilder().item("REPLAYGAIN_TRACK_GAIN", "-3.00 dB").item("REPLAYGAIN_ALBUM_GAIN", "junk").bytes(),
         {{Quantity::TrackGain, -2.0, "TXXX:REPLAYGAIN_TRACK_GAIN"},
          {Quantity::TrackGain, -1.0, "RVA2:track"},
          {Quantity::TrackPeak, 0.5, "RVA2:track"},
          {Quantity::TrackGain, -3.0, "APEv2:REPLAYGAIN_TRACK_GAIN"}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        // Has to come before mutagen runs, since mutagen edits this file and a later write would
        // wipe out its tag. An empty APEv2 part adds no bytes.
        test::WriteFile(file, Concat({kAudio, c.ape, kTrailer}));
        if (!c.id3.empty())
            MutagenID3(file, c.id3);
        ReplayGain gain;
        ASSERT_EQ(ReadReplayGain(file, gain), 0);
        ExpectReadings(gain, c.expected);
        // Get must agree with the head of the list. This works because the list of every case
        // begins with a track gain; a new case that begins with another quantity would fail here.
        // With three track gains, as in the last case, the TXXX one of -2.0 wins.
        if (!c.expected.empty()) {
            EXPECT_EQ(gain.Get(Quantity::TrackGain)->source, c.expected.front().source);
        }
        // Chosen by the case's name, so renaming the case silently drops these checks. Its tag has
        // four items but gives two readings: the undo and min/max texts go to fields of their own,
        // unparsed. Without an album item, Get must give an empty result.
        if (!c.ape.empty() && std::string(c.name) == "MP3Gain APEv2") {
            EXPECT_EQ(gain.mp3gainUndo, "+002,+002,N");
            EXPECT_EQ(gain.mp3gainMinMax, "105,210");
            EXPECT_FALSE(gain.Get(Quantity::AlbumGain));
        }
    }
    // No gain data is no error: the status is 0 and the list is empty. Only the file that does not
    // exist gives an error number.
    ReplayGain none;
    test::WriteFile(dir.file("plain.mp3"), kAudio);
    EXPECT_EQ(ReadReplayGain(dir.file("plain.mp3"), none), 0);
    EXPECT_TRUE(none.readings.empty());
    EXPECT_EQ(ReadReplayGain(dir.file("missing.mp3"), none), kFileNotFound);
}

// APEv2 values go into TXXX frames that mutagen reads; with removal the
// tag's gain items go, and the tag with them when nothing else is left.
TEST(ReplayGain, CopyToID3)
{
    // Holds gain items only, counting the undo data, so removal leaves nothing and the whole tag
    // must go. The mixed tag keeps its Artist item and so survives.
    const Bytes mp3gain = APETagBuilder()
                              .item("REPLAYGAIN_TRACK_GAIN", "-3.10 dB")
                              .item("REPLAYGAIN_TRACK_PEAK", "0.812345")
                              .item("MP3GAIN_UNDO", "+002,+002,N")
                              .bytes();
    const Bytes mixed = APETagBuilder().item("Artist", "Band").item("REPLAYGAIN_ALBUM_GAIN", "-1.00 dB").bytes();
    struct Case {
        const char* name;
        Bytes ape;
        bool removeAPE;
        // TXXX frames written come first, then APEv2 items removed. With removal the first tag
        // gives 2 + 3 = 5 changes, because MP3GAIN_UNDO is removed but never copied to a frame.
        std::vector<std::string> frames; // changed, in order
        bool apeLeft;
    } cases[] = {
        {"copy", mp3gain, false, {"TXXX:REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_PEAK"}, true},
        {"copy and remove",
         mp3gain,
         true,
         {"TXXX:REPLAYGAIN_TRACK_GAIN", "TXXX:REPLAYGAIN_TRACK_PEAK", "APEv2:REPLAYGAIN_TRACK_GAIN",
          "APEv2:REPLAYGAIN_TRACK_PEAK", "APEv2:MP3GAIN_UNDO"},
         false},
        {"other items stay", mixed, true, {"TXXX:REPLAYGAIN_ALBUM_GAIN", "APEv2:REPLAYGAIN_ALBUM_GAIN"}, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        const Bytes content = Concat({kAudio, c.ape, kTrailer});
        test::WriteFile(file, content);
        std::vector<ReplayGainChange> changes;
        // With the third argument true, the call only reports what it would change. It must run
        // before the real copy, while the file still equals the content written above.
        ASSERT_EQ(CopyReplayGainToID3(file, c.removeAPE, true, changes), 0);
        EXPECT_EQ(test::ReadFile(file), content);
        std::vector<std::string> frames;
        for (const ReplayGainChange& change : changes)
            frames.push_back(change.frame);
        EXPECT_EQ(frames, c.frames);

        ASSERT_EQ(CopyReplayGainToID3(file, c.removeAPE, false, changes), 0);
        // The vector still holds the trial run's entries when the real run gets it. The plain copy
        // must end with 2 entries and not 4, so the call has to replace the list and not append to
        // it.
        EXPECT_EQ(changes.size(), c.frames.size());
        ReplayGain gain;
        ASSERT_EQ(ReadReplayGain(file, gain), 0);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the source begins with TXXX. In the plain copy the APEv2 readings are still there and
        // must come after.
        EXPECT_EQ(gain.readings.front().source.rfind("TXXX:", 0), 0u);
        APETag ape;
        // ReadAPETag gives 1 for a file without such a tag and 0 where one was read.
        EXPECT_EQ(ReadAPETag(file, ape), c.apeLeft ? 0 : 1);
        if (c.apeLeft && c.removeAPE) {
            EXPECT_EQ(ape.items.size(), 1u);
        }
        // Reads the frames back with mutagen, so that a mistake shared by the library's own writer
        // and reader cannot hide.
        const test::CommandResult r =
            test::RunPython("import sys, json\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                            "print(json.dumps({f.desc: f.text[0] for f in t.getall('TXXX')}))\n",
                            {file});
        ASSERT_EQ(r.status, 0);
        const nlohmann::json txxx = nlohmann::json::parse(r.output);
        // Cutting off the five characters of "TXXX:" leaves the description, the key in mutagen's
        // output. The text in the file must be exactly the one the change reported. APEv2 changes
        // have no frame to look up.
        for (const ReplayGainChange& change : changes) {
            if (change.frame.rfind("TXXX:", 0) == 0) {
                EXPECT_EQ(txxx[change.frame.substr(5)], change.after);
            }
        }
        // The removed tag sat directly before these 128 bytes, so cutting it out must move them
        // without loss.
        const Bytes after = test::ReadFile(file);
        EXPECT_EQ(Bytes(after.end() - 128, after.end()), kTrailer);

        // A second copy finds nothing to change.
        ASSERT_EQ(CopyReplayGainToID3(file, false, false, changes), 0);
        // Holds for two reasons: where the APEv2 tag is left, its values already equal the frames;
        // where its gain items are gone, there is nothing to copy.
        EXPECT_TRUE(changes.empty());
    }
}

// The tag declares 50 items but holds one. Although removal and writing are both asked for, the
// call must give 1 and leave every byte alone.
TEST(ReplayGain, CopyRefusesAMalformedAPETag)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes content =
        Concat({kAudio, APETagBuilder().item("REPLAYGAIN_TRACK_GAIN", "-1 dB").declaredCount(50).bytes(), kTrailer});
    test::WriteFile(file, content);
    std::vector<ReplayGainChange> changes;
    EXPECT_EQ(CopyReplayGainToID3(file, true, false, changes), 1);
    EXPECT_EQ(test::ReadFile(file), content);
    // A file with no APEv2 tag is different from one with a broken tag: the result is 0 with no
    // changes.
    test::WriteFile(file, Concat({kAudio, kTrailer}));
    EXPECT_EQ(CopyReplayGainToID3(file, true, false, changes), 0);
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace kestrel
