#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MpegBuilders.h"

namespace kestrel::test {
namespace {

using FH = FrameHeaderBuilder;

// The eleven MPEG properties of a tag object, compared as one.
struct Mp3Properties {
    std::string Version;
    std::string Layer;
    std::string Encoding;
    double Audio = 0;
    std::string ChannelMode;
    bool CRCProtection = false;
    bool Copyrighted = false;
    bool Original = false;
    std::string Emphasis;
    double Length = 0;
    std::int32_t FileSize = 0;

    bool operator==(const Mp3Properties&) const = default;
};

void PrintTo(const Mp3Properties& p, std::ostream* out)
{
    *out << "{Version \"" << p.Version << "\", Layer \"" << p.Layer << "\", Encoding \"" << p.Encoding << "\", Audio "
         << p.Audio << ", ChannelMode \"" << p.ChannelMode << "\", CRC " << p.CRCProtection << ", Copyrighted "
         << p.Copyrighted << ", Original " << p.Original << ", Emphasis \"" << p.Emphasis << "\", Length " << p.Length
         << ", FileSize " << p.FileSize << "}";
}

Mp3Properties PropertiesOf(const ID3Tag& tag)
{
    return {tag.Version(),     tag.Layer(),    tag.Encoding(), tag.Audio(),  tag.ChannelMode(), tag.CRCProtection(),
            tag.Copyrighted(), tag.Original(), tag.Emphasis(), tag.Length(), tag.FileSize()};
}

const Mp3Properties kReset{};

class MpegFile : public ::testing::Test {
protected:
    // Writes the bytes; a larger size grows the file with a hole of zeros,
    // so that long files cost no disk.
    std::string Write(const std::string& name, const Bytes& bytes, std::int64_t size = 0)
    {
        const std::string path = dir.file(name);
        WriteFile(path, bytes);
        if (size > static_cast<std::int64_t>(bytes.size()))
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        return path;
    }

    TempDir dir;
    ID3Tag tag;
};

TEST_F(MpegFile, DecodesAPlainLayerThreeHeader)
{
    const std::string path = Write("plain.mp3", {0xFF, 0xFB, 0x90, 0x64}, 5'000'000);
    ASSERT_EQ(tag.GetMP3Info(path), 0);
    const Mp3Properties expected{"1.0", "3", "128", 44100, "Joint Stereo", false, false, true, "None", 312, 5000000};
    EXPECT_EQ(PropertiesOf(tag), expected);
}

TEST_F(MpegFile, DecodesEachFieldOfTheHeader)
{
    struct Case {
        const char* name;
        Bytes header;
        const char* version;
        const char* layer;
        bool crc;
        const char* channelMode;
        bool copyrighted;
        bool original;
        const char* emphasis;
    } cases[] = {
        {"MPEG-1 layer III", FH().bytes(), "1.0", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-1 layer II", FH().layer(2).bytes(), "1.0", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-1 layer I", FH().layer(3).bytes(), "1.0", "1", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer III", FH().version(2).bytes(), "2.0", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer II", FH().version(2).layer(2).bytes(), "2.0", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer I", FH().version(2).layer(3).bytes(), "2.0", "1", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer III", FH().version(0).bytes(), "2.5", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer II", FH().version(0).layer(2).bytes(), "2.5", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer I", FH().version(0).layer(3).bytes(), "2.5", "1", false, "Joint Stereo", false, true, "None"},
        {"CRC", FH().crc(true).bytes(), "1.0", "3", true, "Joint Stereo", false, true, "None"},
        {"stereo", FH().channelMode(0).bytes(), "1.0", "3", false, "Stereo", false, true, "None"},
        {"dual channel", FH().channelMode(2).bytes(), "1.0", "3", false, "2 Channel", false, true, "None"},
        {"mono", FH().channelMode(3).bytes(), "1.0", "3", false, "Mono", false, true, "None"},
        {"copyrighted copy", FH().copyright(true).original(false).bytes(), "1.0", "3", false, "Joint Stereo", true,
         false, "None"},
        {"50/15", FH().emphasis(1).bytes(), "1.0", "3", false, "Joint Stereo", false, true, "50/15 microsec"},
        {"reserved emphasis", FH().emphasis(2).bytes(), "1.0", "3", false, "Joint Stereo", false, true, "invalid"},
        {"J.17", FH().emphasis(3).bytes(), "1.0", "3", false, "Joint Stereo", false, true, "CITT j. 17"},
        {"padding changes nothing", FH().padding(true).bytes(), "1.0", "3", false, "Joint Stereo", false, true, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("header.mp3", c.header, 100'000);
        ASSERT_EQ(tag.GetMP3Info(path), 0);
        EXPECT_EQ(tag.Version(), c.version);
        EXPECT_EQ(tag.Layer(), c.layer);
        EXPECT_EQ(tag.CRCProtection(), c.crc);
        EXPECT_EQ(tag.ChannelMode(), c.channelMode);
        EXPECT_EQ(tag.Copyrighted(), c.copyrighted);
        EXPECT_EQ(tag.Original(), c.original);
        EXPECT_EQ(tag.Emphasis(), c.emphasis);
        EXPECT_EQ(tag.FileSize(), 100'000);
    }
}

TEST_F(MpegFile, BitRateComesFromTheTableOfVersionAndLayer)
{
    // kbit/s for bit-rate indexes 1 to 14, as ISO 11172-3 and 13818-3 give them.
    struct Case {
        const char* name;
        FH header;
        std::vector<int> rates;
    } cases[] = {
        {"MPEG-1 layer I", FH().layer(3), {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
        {"MPEG-1 layer II", FH().layer(2), {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
        {"MPEG-1 layer III", FH().layer(1), {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {"MPEG-2 layer I", FH().version(2).layer(3), {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}},
        {"MPEG-2 layer II", FH().version(2).layer(2), {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {"MPEG-2 layer III", FH().version(2).layer(1), {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        {"MPEG-2.5 layer I",
         FH().version(0).layer(3),
         {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}},
        {"MPEG-2.5 layer III", FH().version(0).layer(1), {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    for (Case& c : cases) {
        for (int index = 1; index <= 14; ++index) {
            SCOPED_TRACE(std::string(c.name) + ", index " + std::to_string(index));
            const int rate = c.rates[static_cast<std::size_t>(index - 1)];
            // Ten seconds of audio at that rate, plus a little that does not fill an eleventh.
            const std::string path = Write("rate.mp3", c.header.bitRateIndex(index).bytes(), rate * 1250 + 999);
            ASSERT_EQ(tag.GetMP3Info(path), 0);
            EXPECT_EQ(tag.Encoding(), std::to_string(rate));
            EXPECT_EQ(tag.Length(), 10);
        }
    }
}

TEST_F(MpegFile, SamplingRateByVersion)
{
    struct Case {
        int version;
        int index;
        double rate;
    } cases[] = {
        {3, 0, 44100}, {3, 1, 48000}, {3, 2, 32000}, {2, 0, 22050}, {2, 1, 24000},
        {2, 2, 16000}, {0, 0, 11025}, {0, 1, 12000}, {0, 2, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = Write("rate.mp3", FH().version(c.version).samplingIndex(c.index).bytes(), 10'000);
        ASSERT_EQ(tag.GetMP3Info(path), 0);
        EXPECT_EQ(tag.Audio(), c.rate);
    }
}

TEST_F(MpegFile, PassesOverPairsThatAreNoHeader)
{
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"MPEG-2 layer 00", {0xFF, 0xF1, 0x90, 0x64}},
        {"MPEG-1 layer 00", {0xFF, 0xF9, 0x90, 0x64}},
        {"MPEG-2.5 layer 00", {0xFF, 0xE1, 0x90, 0x64}},
        {"reserved version", FH().version(1).bytes()},
        {"bit-rate index 15", FH().bitRateIndex(15).bytes()},
        {"sampling index 3", FH().samplingIndex(3).bytes()},
        {"MPEG-2.5 with bit-rate index 15", FH().version(0).bitRateIndex(15).bytes()},
        {"no sync", {0xFF, 0x7B, 0x90, 0x64}},
        {"sync of eleven bits only", {0xFF, 0xDB, 0x90, 0x64}},
    };
    // An MPEG-2 header at 80 kbit/s tells itself from the MPEG-1 decoys.
    const Bytes real = FH().version(2).bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetMP3Info(Write("decoy.mp3", c.bytes, 10'000)), kTypeMismatch);
        EXPECT_EQ(PropertiesOf(tag), kReset);

        ASSERT_EQ(tag.GetMP3Info(Write("decoy.mp3", Concat({c.bytes, real}), 10'000)), 0);
        EXPECT_EQ(tag.Version(), "2.0");
        EXPECT_EQ(tag.Encoding(), "80");
    }
}

TEST_F(MpegFile, FindsTheFirstHeaderAfterARunOfSyncBytes)
{
    // FF FF FB would be an MPEG-1 layer I header but for its bit-rate index 15.
    const std::string path = Write("run.mp3", Concat({Repeat(0xFF, 50), FH().layer(2).bytes()}), 10'000);
    ASSERT_EQ(tag.GetMP3Info(path), 0);
    EXPECT_EQ(tag.Layer(), "2");
}

TEST_F(MpegFile, LooksForTheHeaderInTheWindowAfterTheTag)
{
    struct Case {
        const char* name;
        std::size_t tagSize;
        std::size_t gap; // zero bytes between the tag and the header
        std::int32_t result;
    } cases[] = {
        {"at the start", 0, 0, 0},
        {"2048 bytes after a tag", 1000, 2048, 0},
        {"in the window's last four bytes", 1000, 4092, 0},
        {"running past the window", 1000, 4093, kTypeMismatch},
        {"just past the window", 1000, 4096, kTypeMismatch},
        {"past the window of an untagged file", 0, 4096, kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes tagBytes = c.tagSize ? ID3v2Tag(c.tagSize) : Bytes{};
        const std::string path = Write("window.mp3", Concat({tagBytes, Repeat(0, c.gap), FH().bytes()}), 100'000);
        EXPECT_EQ(tag.GetMP3Info(path), c.result);
        if (c.result == 0) {
            EXPECT_EQ(tag.Encoding(), "128");
        } else {
            EXPECT_EQ(PropertiesOf(tag), kReset);
        }
    }
}

TEST_F(MpegFile, NoHeaderGivesTypeMismatchAndResetValues)
{
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"zeros", Repeat(0, 10'000)},
        {"only a tag", ID3v2Tag(3000)},
        {"a tag that declares more than the file holds",
         Concat({Bytes{'I', 'D', '3', 3, 0, 0, 0, 1, 0, 0}, FH().bytes()})},
        {"a header cut after its third byte", {0xFF, 0xFB, 0x90}},
        {"text", FromText("not an mp3 file at all")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetMP3Info(Write("none.mp3", c.bytes)), kTypeMismatch);
        EXPECT_EQ(PropertiesOf(tag), kReset);
    }
}

TEST_F(MpegFile, FileErrorsGiveTheirNumbers)
{
    EXPECT_EQ(tag.GetMP3Info(dir.file("missing.mp3")), kFileNotFound);
    EXPECT_EQ(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(dir.path()), kPathFileAccessError);
    EXPECT_EQ(tag.GetMP3Info(""), kBadFileName);
}

TEST_F(MpegFile, FifoIsNotOpened)
{
    // Opening it for reading would wait for a writer that never comes.
    const std::string fifo = dir.file("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(tag.GetMP3Info(fifo), kPathFileAccessError);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

TEST_F(MpegFile, FreeFormatGivesDivisionByZero)
{
    for (int version : {3, 2, 0}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(tag.GetMP3Info(Write("free.mp3", FH().version(version).bitRateIndex(0).bytes(), 10'000)),
                  kDivisionByZero);
        EXPECT_EQ(PropertiesOf(tag), kReset);
    }
}

TEST_F(MpegFile, SecondReadOfAFileWithoutHeaderLeavesResetValues)
{
    ASSERT_EQ(tag.GetMP3Info(Write("good.mp3", FH().crc(true).copyright(true).emphasis(1).bytes(), 100'000)), 0);
    ASSERT_NE(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(Write("bad.mp3", Repeat(0, 5000))), kTypeMismatch);
    EXPECT_EQ(PropertiesOf(tag), kReset);

    ASSERT_EQ(tag.GetMP3Info(dir.file("good.mp3")), 0);
    EXPECT_EQ(tag.GetMP3Info(Write("free.mp3", FH().bitRateIndex(0).bytes(), 100'000)), kDivisionByZero);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

TEST_F(MpegFile, VbrHeaderGivesLengthAndAverageBitRate)
{
    const Bytes mpeg1 = FH().bytes();
    const Bytes mpeg1Mono = FH().channelMode(3).bytes();
    const Bytes mpeg2 = FH().version(2).bytes();
    const Bytes mpeg2Mono = FH().version(2).channelMode(3).bytes();
    const Bytes mpeg25Mono = FH().version(0).samplingIndex(2).channelMode(3).bytes();
    const Bytes layer1 = FH().layer(3).bitRateIndex(4).bytes(); // 128 kbit/s
    struct Case {
        const char* name;
        Bytes frame;
        std::int32_t result;
        const char* encoding;
        double length;
    } cases[] = {
        // 12000 × 1152 samples at 44.1 kHz are 313.5 s; 5,000,000 bytes over them 127.6 kbit/s.
        {"Xing, MPEG-1 stereo", XingFrame(mpeg1, 36, "Xing", 12000), 0, "127 Kbit (VBR)", 313},
        {"Xing, MPEG-1 mono", XingFrame(mpeg1Mono, 21, "Xing", 12000), 0, "127 Kbit (VBR)", 313},
        // 576 samples a frame: 12000 frames at 22.05 kHz are 313.5 s too.
        {"Xing, MPEG-2 stereo", XingFrame(mpeg2, 21, "Xing", 12000), 0, "127 Kbit (VBR)", 313},
        {"Xing, MPEG-2 mono", XingFrame(mpeg2Mono, 13, "Xing", 12000), 0, "127 Kbit (VBR)", 313},
        // 1000 × 576 samples at 8 kHz: 72 s; 5,000,000 bytes over them 555.6 kbit/s.
        {"Xing, MPEG-2.5 mono", XingFrame(mpeg25Mono, 13, "Xing", 1000), 0, "555 Kbit (VBR)", 72},
        // 384 samples a frame: 12000 frames are 104.5 s.
        {"Xing, layer I", XingFrame(layer1, 36, "Xing", 12000), 0, "382 Kbit (VBR)", 104},
        {"all four bytes of the count", XingFrame(mpeg1, 36, "Xing", 0x010003E8), 0, "0 Kbit (VBR)", 438288},
        {"VBRI", VbriFrame(mpeg1, 12000), 0, "127 Kbit (VBR)", 313},
        {"Info is CBR with an exact length", XingFrame(mpeg1, 36, "Info", 12000), 0, "128", 313},
        {"Info without a count", XingFrame(mpeg1, 36, "Info", std::nullopt), 0, "128", 312},
        {"Xing without a count", XingFrame(mpeg1, 36, "Xing", std::nullopt), kDivisionByZero, "", 0},
        {"Xing counting no frames", XingFrame(mpeg1, 36, "Xing", 0), kDivisionByZero, "", 0},
        {"VBRI counting no frames", VbriFrame(mpeg1, 0), kDivisionByZero, "", 0},
        {"Xing at the stereo place in a mono frame", XingFrame(mpeg1Mono, 36, "Xing", 12000), 0, "128", 312},
        {"Xing at the MPEG-1 place in an MPEG-2 frame", XingFrame(mpeg2, 36, "Xing", 12000), 0, "80", 500},
        {"xing in lower case", XingFrame(mpeg1, 36, "xing", 12000), 0, "128", 312},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetMP3Info(Write("vbr.mp3", c.frame, 5'000'000)), c.result);
        EXPECT_EQ(tag.Encoding(), c.encoding);
        EXPECT_EQ(tag.Length(), c.length);
        if (c.result != 0) {
            EXPECT_EQ(PropertiesOf(tag), kReset);
        }
    }
}

TEST_F(MpegFile, VbrFileShorterThanASecondKeepsItsBitRate)
{
    // 30 frames are 0.78 s: 20,000 bytes over them are 204.2 kbit/s, not a
    // division by the rounded-down length.
    ASSERT_EQ(tag.GetMP3Info(Write("short.mp3", XingFrame(FH().bytes(), 36, "Xing", 30), 20'000)), 0);
    EXPECT_EQ(tag.Length(), 0);
    EXPECT_EQ(tag.Encoding(), "204 Kbit (VBR)");
}

TEST_F(MpegFile, VbrHeaderPastTheWindowIsNotRead)
{
    const Bytes frame = XingFrame(FH().bytes(), 36, "Xing", 12000);
    // The frame count (offsets 44 to 47) is the last byte of the window and beyond: unknown.
    const Bytes countCut = Concat({ID3v2Tag(100), Repeat(0, 4096 - 47), frame});
    EXPECT_EQ(tag.GetMP3Info(Write("cut.mp3", countCut, 5'000'000)), kDivisionByZero);
    // The count ends on the window's last byte.
    const Bytes countIn = Concat({ID3v2Tag(100), Repeat(0, 4096 - 48), frame});
    ASSERT_EQ(tag.GetMP3Info(Write("in.mp3", countIn, 5'000'000)), 0);
    EXPECT_EQ(tag.Length(), 313);
    // "Xing" itself past the window: a plain CBR frame.
    const Bytes idCut = Concat({Repeat(0, 4096 - 38), frame});
    ASSERT_EQ(tag.GetMP3Info(Write("id.mp3", idCut, 5'000'000)), 0);
    EXPECT_EQ(tag.Encoding(), "128");
    EXPECT_EQ(tag.Length(), 312);
}

TEST_F(MpegFile, LengthCountsOnlyTheAudioBytes)
{
    // 159,999 bytes at 128 kbit/s (16,000 bytes a second) are 9.99 s: any tag
    // byte counted as audio would make them 10.
    const Bytes audio = Concat({FH().bytes(), Repeat(0, 159'999 - 4)});
    const Bytes picture = ID3v2Tag(1'000'000);
    const Bytes trailer = ID3v1Trailer("Title");
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no tags", audio},
        {"ID3v2 tag of 1 MB", Concat({picture, audio})},
        {"ID3v1 trailer", Concat({audio, trailer})},
        {"both", Concat({picture, audio, trailer})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tag.GetMP3Info(Write("audio.mp3", c.file)), 0);
        EXPECT_EQ(tag.Length(), 9);
        EXPECT_EQ(tag.FileSize(), static_cast<std::int32_t>(c.file.size()));
    }

    // 1,000,000 bytes of frames over 12000 × 1152 samples at 44.1 kHz: 25.5 kbit/s.
    const Bytes vbr = Concat({XingFrame(FH().bytes(), 36, "Xing", 12000), Repeat(0, 1'000'000 - 417)});
    ASSERT_EQ(tag.GetMP3Info(Write("vbr.mp3", Concat({picture, vbr, trailer}))), 0);
    EXPECT_EQ(tag.Encoding(), "25 Kbit (VBR)");
    EXPECT_EQ(tag.Length(), 313);
}

TEST_F(MpegFile, LargeFilesKeepTheirLength)
{
    ASSERT_EQ(tag.GetMP3Info(Write("cbr.mp3", FH().bytes(), 300'000'000)), 0);
    EXPECT_EQ(tag.Length(), 18750);
    EXPECT_EQ(tag.FileSize(), 300'000'000);

    // 300,000,000 bytes over 60,000 × 1152 samples at 44.1 kHz (1567 s): 1531.2 kbit/s.
    ASSERT_EQ(tag.GetMP3Info(Write("vbr.mp3", XingFrame(FH().bytes(), 36, "Xing", 60000), 300'000'000)), 0);
    EXPECT_EQ(tag.Encoding(), "1531 Kbit (VBR)");
    EXPECT_EQ(tag.Length(), 1567);

    const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    ASSERT_EQ(tag.GetMP3Info(Write("largest.mp3", FH().bytes(), largest)), 0);
    EXPECT_EQ(tag.FileSize(), largest);
    EXPECT_EQ(tag.Length(), 134217);
}

TEST_F(MpegFile, FileOf2GiBOverflows)
{
    const std::int64_t size = std::int64_t{1} << 31;
    EXPECT_EQ(tag.GetMP3Info(Write("huge.mp3", FH().bytes(), size)), kOverflow);
    EXPECT_EQ(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(Write("huge-vbr.mp3", XingFrame(FH().bytes(), 36, "Xing", 60000), size)), kOverflow);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

TEST_F(MpegFile, GetID3v1TagIncludesMP3Info)
{
    const std::string path =
        Write("v1.mp3", Concat({FH().channelMode(3).bytes(), Repeat(0, 20'000), ID3v1Trailer("Song")}));
    ASSERT_EQ(tag.GetID3v1Tag(path, true), 0);
    EXPECT_TRUE(tag.TagPresentV1());
    EXPECT_EQ(tag.TitleV1(), "Song");
    EXPECT_EQ(tag.ChannelMode(), "Mono");
    EXPECT_EQ(tag.FileSize(), 20'004 + 128);

    EXPECT_EQ(tag.GetID3v1Tag(path), 2);
    EXPECT_EQ(PropertiesOf(tag), kReset);

    // The result is that of the MPEG analysis, also without a trailer.
    const std::string bare = Write("bare.mp3", Repeat(0, 20'000));
    EXPECT_EQ(tag.GetID3v1Tag(bare, true), kTypeMismatch);
    EXPECT_FALSE(tag.TagPresentV1());
}

// Real streams from lame and ffmpeg, each read by GetMP3Info and by ffprobe.

// Adds an ID3v2.4 tag with a title and a front cover of `size` bytes. The
// picture bytes are frame headers, so a reader that does not skip the tag
// finds a header in it.
void AddPicture(const std::string& path, std::size_t size)
{
    const char* program = R"(
import sys
from mutagen.id3 import ID3, APIC, TIT2
path, size = sys.argv[1], int(sys.argv[2])
tags = ID3()
tags.add(TIT2(encoding=3, text='Song'))
tags.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='Front', data=b'\xff\xfb\x90\x64' * (size // 4)))
tags.save(path)
)";
    if (RunPython(program, {path, std::to_string(size)}).status != 0)
        throw std::runtime_error("mutagen could not tag " + path);
}

void AppendTrailer(const std::string& path)
{
    WriteFile(path, Concat({ReadFile(path), ID3v1Trailer("Song")}));
}

void Ffmpeg(const std::string& path, const std::string& args)
{
    const std::string line =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=3 " + args + " " + ShellQuote(path);
    if (RunCommand(line).status != 0)
        throw std::runtime_error("could not make " + path + " with: " + line);
}

// What ffprobe says of a file's audio stream.
struct Probe {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    long bitRate = 0;
    double duration = 0;
};

Probe RunFfprobe(const std::string& path)
{
    const CommandResult r =
        RunCommand("ffprobe -v quiet -print_format json -show_streams -show_format " + ShellQuote(path));
    if (r.status != 0)
        throw std::runtime_error("ffprobe failed on " + path);
    const nlohmann::json json = nlohmann::json::parse(r.output);
    for (const auto& stream : json.at("streams")) {
        if (stream.at("codec_type") != "audio")
            continue;
        return {stream.at("codec_name"), std::stoi(stream.at("sample_rate").get<std::string>()), stream.at("channels"),
                std::stol(stream.at("bit_rate").get<std::string>()),
                std::stod(json.at("format").at("duration").get<std::string>())};
    }
    throw std::runtime_error("ffprobe found no audio stream in " + path);
}

struct Stream {
    const char* name;
    int sampleRate; // what the stream is made for; ffprobe must agree
    std::function<void(const std::string&)> make;
    const char* channelMode; // ffprobe tells only mono from two channels
    bool vbr = false;
    bool crc = false;
};

Stream Lame(const char* name, int rate, int channels, const std::string& args, const char* mode, bool vbr = false)
{
    return {name, rate, [=](const std::string& path) { MakeMp3(path, {3, rate, channels, args}); }, mode, vbr};
}

std::vector<Stream> Streams()
{
    std::vector<Stream> streams = {
        Lame("44.1 kHz CBR", 44100, 2, "-b 128 -m j", "Joint Stereo"),
        Lame("44.1 kHz VBR", 44100, 2, "-V2 -m j", "Joint Stereo", true),
        Lame("48 kHz stereo", 48000, 2, "-b 192 -m s", "Stereo"),
        Lame("32 kHz mono", 32000, 1, "-b 64 -m m", "Mono"),
        Lame("24 kHz", 24000, 2, "-b 64 -m j", "Joint Stereo"),
        Lame("22.05 kHz VBR", 22050, 2, "-V2 -m j", "Joint Stereo", true),
        Lame("16 kHz mono VBR", 16000, 1, "-V2 -m m", "Mono", true),
        // Frames of 144 bytes have no room for LAME's Info header.
        Lame("8 kHz mono CBR", 8000, 1, "-b 16 -m m", "Mono"),
        Lame("8 kHz mono VBR", 8000, 1, "-V2 -m m", "Mono", true),
        Lame("11.025 kHz stereo", 11025, 2, "-b 32 -m s", "Stereo"),
        Lame("dual channel", 44100, 2, "-b 128 -m d", "2 Channel"),
        {"layer II", 48000, [](const std::string& path) { Ffmpeg(path, "-ac 2 -ar 48000 -c:a mp2 -b:a 192k -f mp2"); },
         "Stereo"},
        {"MPEG-2 layer II mono", 24000,
         [](const std::string& path) { Ffmpeg(path, "-ac 1 -ar 24000 -c:a mp2 -b:a 64k -f mp2"); }, "Mono"},
        // ffmpeg's muxer writes its Xing frame as stereo, whatever mode the audio frames use.
        {"ffmpeg's Xing", 44100,
         [](const std::string& path) { Ffmpeg(path, "-ac 2 -ar 44100 -c:a libmp3lame -q:a 2"); }, "Stereo", true},
        {"1 MB picture", 44100,
         [](const std::string& path) {
             MakeMp3(path, {3, 44100, 2, "-b 128 -m j"});
             AddPicture(path, 1 << 20);
         },
         "Joint Stereo"},
        {"VBR with a 1 MB picture", 44100,
         [](const std::string& path) {
             MakeMp3(path, {3, 44100, 2, "-V2 -m j"});
             AddPicture(path, 1 << 20);
         },
         "Joint Stereo", true},
        // Without Info or Xing the length comes from the audio bytes alone.
        {"layer II with a picture and a trailer", 48000,
         [](const std::string& path) {
             Ffmpeg(path, "-ac 2 -ar 48000 -c:a mp2 -b:a 192k -f mp2");
             AddPicture(path, 1 << 20);
             AppendTrailer(path);
         },
         "Stereo"},
    };
    Stream crc = Lame("CRC", 44100, 2, "-b 128 -m j -p", "Joint Stereo");
    crc.crc = true;
    streams.push_back(crc);
    return streams;
}

class RealStreams : public ::testing::Test {
protected:
    struct Made {
        Stream stream;
        std::string path;
        Probe probe;
    };

    // Made once, all at the same time: each maker and ffprobe is a process of its own.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<TempDir>();
        std::vector<std::future<Made>> futures;
        int n = 0;
        for (const Stream& stream : Streams()) {
            const std::string path = dir_->file("stream" + std::to_string(n++) + ".mp3");
            futures.push_back(std::async(std::launch::async, [stream, path] {
                stream.make(path);
                return Made{stream, path, RunFfprobe(path)};
            }));
        }
        made_ = std::make_unique<std::vector<Made>>();
        for (auto& future : futures)
            made_->push_back(future.get());
    }

    static void TearDownTestSuite()
    {
        made_.reset();
        dir_.reset();
    }

    static std::unique_ptr<TempDir> dir_;
    static std::unique_ptr<std::vector<Made>> made_;
};

std::unique_ptr<TempDir> RealStreams::dir_;
std::unique_ptr<std::vector<RealStreams::Made>> RealStreams::made_;

std::string VersionOfRate(int rate)
{
    if (rate >= 32000)
        return "1.0";
    return rate >= 16000 ? "2.0" : "2.5";
}

TEST_F(RealStreams, AgreeWithFfprobe)
{
    ASSERT_TRUE(made_);
    for (const Made& m : *made_) {
        SCOPED_TRACE(m.stream.name);
        ASSERT_EQ(m.probe.sampleRate, m.stream.sampleRate);
        ID3Tag tag;
        ASSERT_EQ(tag.GetMP3Info(m.path), 0);
        EXPECT_EQ(tag.Version(), VersionOfRate(m.probe.sampleRate));
        EXPECT_EQ(tag.Layer(), m.probe.codec == "mp2" ? "2" : "3");
        EXPECT_EQ(tag.Audio(), m.probe.sampleRate);
        EXPECT_EQ(tag.ChannelMode() == "Mono", m.probe.channels == 1);
        EXPECT_EQ(tag.ChannelMode(), m.stream.channelMode);
        const std::string kbit = std::to_string(m.probe.bitRate / 1000);
        EXPECT_EQ(tag.Encoding(), m.stream.vbr ? kbit + " Kbit (VBR)" : kbit);
        EXPECT_LE(std::abs(tag.Length() - m.probe.duration), 1.0) << "ffprobe: " << m.probe.duration;
        EXPECT_EQ(tag.CRCProtection(), m.stream.crc);
        EXPECT_EQ(tag.FileSize(), static_cast<std::int32_t>(std::filesystem::file_size(m.path)));
    }
}

TEST_F(RealStreams, GetID3v1TagIncludesMP3Info)
{
    ASSERT_TRUE(made_);
    for (const Made& m : *made_) {
        SCOPED_TRACE(m.stream.name);
        ID3Tag withInfo;
        ID3Tag direct;
        ASSERT_EQ(withInfo.GetID3v1Tag(m.path, true), 0);
        ASSERT_EQ(direct.GetMP3Info(m.path), 0);
        EXPECT_EQ(PropertiesOf(withInfo), PropertiesOf(direct));
    }
}

} // namespace
} // namespace kestrel::test
