/*
 * Checks the MPEG analysis of ID3Tag: which bytes count as the first frame header, and what bit
 * rate, length and modes follow from it. The first tests build small files from frames, tags and
 * VBR headers, grow them with zeros, call GetMP3Info and compare its code and the members; a
 * failed read must leave the members at their reset values. Later tests make real streams and hold
 * the same members against ffprobe, mutagen and a decode by ffmpeg, which run as processes of
 * their own.
 */
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/MP3Info.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/MpegBuilders.h"

namespace kestrel::test {
namespace {

using FH = FrameHeaderBuilder;

// The eleven MPEG properties of a tag object, compared as one.
struct Mp3Properties {
    // The order of the members matters: PropertiesOf and the expected values fill them by
    // position.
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

    // Compares member by member, the doubles exactly. That works because Audio and Length are
    // expected as whole numbers.
    bool operator==(const Mp3Properties&) const = default;
};

// GoogleTest finds this overload through the namespace of the type and uses it in failure
// messages, which would otherwise show raw bytes.
void PrintTo(const Mp3Properties& p, std::ostream* out)
{
    *out << "{Version \"" << p.Version << "\", Layer \"" << p.Layer << "\", Encoding \"" << p.Encoding << "\", Audio "
         << p.Audio << ", ChannelMode \"" << p.ChannelMode << "\", CRC " << p.CRCProtection << ", Copyrighted "
         << p.Copyrighted << ", Original " << p.Original << ", Emphasis \"" << p.Emphasis << "\", Length " << p.Length
         << ", FileSize " << p.FileSize << "}";
}

// Filled by position. The three flags in a row have the same type, so swapping two of them would
// still compile and compare the wrong members.
Mp3Properties PropertiesOf(const ID3Tag& tag)
{
    return {tag.Version(),     tag.Layer(),    tag.Encoding(), tag.Audio(),  tag.ChannelMode(), tag.CRCProtection(),
            tag.Copyrighted(), tag.Original(), tag.Emphasis(), tag.Length(), tag.FileSize()};
}

// What a tag object holds when no analysis has succeeded: empty words, zeros and false. The tests
// compare with it after each kind of failure.
const Mp3Properties kReset{};

// GoogleTest makes a new fixture for each test, so folder and tag start fresh there. Within a test
// the cases share one tag object, so a value left over from the case before would show as a wrong
// result.
class MpegFile : public ::testing::Test {
protected:
    // Writes the bytes; a larger size grows the file with a hole of zeros,
    // so that long files cost no disk.
    std::string Write(const std::string& name, const Bytes& bytes, std::int64_t size = 0)
    {
        const std::string path = dir.file(name);
        WriteFile(path, bytes);
        // A size of 0, or one no larger than the bytes, leaves the file as written; this never
        // cuts it.
        if (size > static_cast<std::int64_t>(bytes.size()))
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        return path;
    }

    TempDir dir;
    ID3Tag tag;
};

TEST_F(MpegFile, DecodesAPlainLayerThreeHeader)
{
    // The next frame's header 417 bytes later confirms it.
    const Bytes header = {0xFF, 0xFB, 0x90, 0x64};
    // FB says MPEG-1, layer III, no CRC; 90 says 128 kbit/s at 44.1 kHz without padding; 64 says
    // joint stereo, original, no emphasis. A frame is 144 × 128,000 / 44,100 = 417 bytes, the
    // header's 4 and 413 zeros. The length is 5,000,000 bytes at 16,000 a second, 312.5 s, cut to
    // 312.
    const std::string path = Write("plain.mp3", Concat({header, Repeat(0, 413), header}), 5'000'000);
    ASSERT_EQ(tag.GetMP3Info(path), 0);
    const Mp3Properties expected{"1.0", "3", "128", 44100, "Joint Stereo", false, false, true, "None", 312, 5000000};
    EXPECT_EQ(PropertiesOf(tag), expected);
}

TEST_F(MpegFile, DecodesEachFieldOfTheHeader)
{
    struct Case {
        const char* name;
        // The builder takes the raw bits of the header, not the spoken numbers: version 3 is
        // MPEG-1, 2 is MPEG-2 and 0 is MPEG-2.5, and layer 3 is layer I, 2 is layer II and 1 is
        // layer III.
        FH header;
        const char* version;
        const char* layer;
        bool crc;
        const char* channelMode;
        bool copyrighted;
        bool original;
        const char* emphasis;
    } cases[] = {
        {"MPEG-1 layer III", FH(), "1.0", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-1 layer II", FH().layer(2), "1.0", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-1 layer I", FH().layer(3), "1.0", "1", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer III", FH().version(2), "2.0", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer II", FH().version(2).layer(2), "2.0", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2 layer I", FH().version(2).layer(3), "2.0", "1", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer III", FH().version(0), "2.5", "3", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer II", FH().version(0).layer(2), "2.5", "2", false, "Joint Stereo", false, true, "None"},
        {"MPEG-2.5 layer I", FH().version(0).layer(3), "2.5", "1", false, "Joint Stereo", false, true, "None"},
        {"CRC", FH().crc(true), "1.0", "3", true, "Joint Stereo", false, true, "None"},
        {"stereo", FH().channelMode(0), "1.0", "3", false, "Stereo", false, true, "None"},
        {"dual channel", FH().channelMode(2), "1.0", "3", false, "2 Channel", false, true, "None"},
        {"mono", FH().channelMode(3), "1.0", "3", false, "Mono", false, true, "None"},
        {"copyrighted copy", FH().copyright(true).original(false), "1.0", "3", false, "Joint Stereo", true, false,
         "None"},
        {"50/15", FH().emphasis(1), "1.0", "3", false, "Joint Stereo", false, true, "50/15 microsec"},
        {"reserved emphasis", FH().emphasis(2), "1.0", "3", false, "Joint Stereo", false, true, "invalid"},
        {"J.17", FH().emphasis(3), "1.0", "3", false, "Joint Stereo", false, true, "CITT j. 17"},
        {"padding changes nothing", FH().padding(true), "1.0", "3", false, "Joint Stereo", false, true, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two frames, so that the second confirms the first; the zeros after them only give the
        // file its size.
        const std::string path = Write("header.mp3", c.header.stream(2), 100'000);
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
            // Index 0 means free format and 15 is not allowed, so the rates begin at index 1 and
            // the vector is read one place lower.
            const int rate = c.rates[static_cast<std::size_t>(index - 1)];
            // Ten seconds of audio at that rate, plus a little that does not fill an eleventh.
            const std::string path = Write("rate.mp3", c.header.bitRateIndex(index).stream(2), rate * 1250 + 999);
            ASSERT_EQ(tag.GetMP3Info(path), 0);
            EXPECT_EQ(tag.Encoding(), std::to_string(rate));
            // A rate of r kbit/s takes r × 125 bytes a second, r × 1250 in ten. The 999 bytes on
            // top stay below one second even at the lowest rate: 10,999 bytes at 8 kbit/s are
            // 10.999 s, still 10.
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
    // The same index means half the MPEG-1 rate in MPEG-2 and a quarter in MPEG-2.5: index 0 is
    // 44100, 22050 and 11025. A table chosen by the wrong version shows here at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string path = Write("rate.mp3", FH().version(c.version).samplingIndex(c.index).stream(2), 10'000);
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
    const Bytes real = FH().version(2).stream(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four bytes alone, followed by zeros, must give no result at all.
        EXPECT_EQ(tag.GetMP3Info(Write("decoy.mp3", c.bytes, 10'000)), kTypeMismatch);
        EXPECT_EQ(PropertiesOf(tag), kReset);

        // With a real stream right behind them, the search must go on past the four bytes and find
        // it, rather than give up or report something of the first pair.
        ASSERT_EQ(tag.GetMP3Info(Write("decoy.mp3", Concat({c.bytes, real}), 10'000)), 0);
        EXPECT_EQ(tag.Version(), "2.0");
        EXPECT_EQ(tag.Encoding(), "80");
    }
}

TEST_F(MpegFile, FindsTheFirstHeaderAfterARunOfSyncBytes)
{
    // FF FF FB would be an MPEG-1 layer I header but for its bit-rate index 15.
    const std::string path = Write("run.mp3", Concat({Repeat(0xFF, 50), FH().layer(2).stream(2)}), 10'000);
    // Inside the run the third byte of a candidate is FF or the real header's second byte, and
    // both give bit-rate index 15. So none of the 50 places before the real header can pass, and
    // the search must reach offset 50 to find layer II.
    ASSERT_EQ(tag.GetMP3Info(path), 0);
    EXPECT_EQ(tag.Layer(), "2");
}

TEST_F(MpegFile, LooksForTheHeaderInTheWindowAfterTheTag)
{
    struct Case {
        const char* name;
        std::size_t tagSize;
        // Counted from the end of the tag. At 4092 the four header bytes just fit into the first
        // 4096; at 4093 the last one lies behind them, so the header must be put together from two
        // reads. At 65535 the header may still start, at 65536 no more.
        std::size_t gap; // zero bytes between the tag and the header
        std::int32_t result;
    } cases[] = {
        // The header may start in the 64 KiB after the tag, read 4 KiB first.
        {"at the start", 0, 0, 0},
        {"2048 bytes after a tag", 1000, 2048, 0},
        {"in the first read's last four bytes", 1000, 4092, 0},
        {"running past the first read", 1000, 4093, 0},
        {"just past the first read", 1000, 4096, 0},
        {"at the window's last byte", 1000, 65535, 0},
        {"just past the window", 1000, 65536, kTypeMismatch},
        {"past the window of an untagged file", 0, 65536, kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes tagBytes = c.tagSize ? ID3v2Tag(c.tagSize) : Bytes{};
        // The file is far longer than the window, so a miss comes from the window's limit and not
        // from the end of the file.
        const std::string path = Write("window.mp3", Concat({tagBytes, Repeat(0, c.gap), FH().stream(2)}), 200'000);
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
    // One byte less than its header promises. With nothing behind it the frame ends past the file,
    // and with a trailer behind it, it would reach one byte into the trailer; neither may count as
    // a whole frame.
    Bytes shortFrame = FH().frame();
    shortFrame.pop_back();
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"zeros", Repeat(0, 10'000)},
        {"only a tag", ID3v2Tag(3000)},
        {"a tag that declares more than the file holds",
         Concat({Bytes{'I', 'D', '3', 3, 0, 0, 0, 1, 0, 0}, FH().stream(2)})},
        {"a header cut after its third byte", {0xFF, 0xFB, 0x90}},
        {"a header and zeros", Concat({FH().bytes(), Repeat(0, 10'000)})},
        {"a frame cut short by the end of the file", shortFrame},
        {"a frame that runs into the trailer", Concat({shortFrame, ID3v1Trailer("Song")})},
        {"frames of two streams", Concat({FH().frame(), FH().version(2).frame(), Repeat(0x20, 10)})},
        {"text", FromText("not an mp3 file at all")},
    };
    // The tag that declares too much gives its size as 0, 1, 0, 0 with seven bits a byte, which is
    // 16,384 bytes, more than the whole file. The frames behind its ten bytes therefore belong to
    // the tag. In the case of two streams, the MPEG-2 frame cannot confirm the MPEG-1 frame before
    // it, and the spaces confirm nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tag.GetMP3Info(Write("none.mp3", c.bytes)), kTypeMismatch);
        EXPECT_EQ(PropertiesOf(tag), kReset);
    }
}

TEST_F(MpegFile, FileErrorsGiveTheirNumbers)
{
    // A missing file, a folder and an empty name each have a number of their own, so a caller can
    // tell them from a file without audio.
    EXPECT_EQ(tag.GetMP3Info(dir.file("missing.mp3")), kFileNotFound);
    EXPECT_EQ(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(dir.path()), kPathFileAccessError);
    EXPECT_EQ(tag.GetMP3Info(""), kBadFileName);
}

TEST_F(MpegFile, FifoIsNotOpened)
{
    // Opening it for reading would wait for a writer that never comes.
    const std::string fifo = dir.file("pipe.mp3");
    // ASSERT, because without the FIFO the read below would meet a missing file and test something
    // else.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(tag.GetMP3Info(fifo), kPathFileAccessError);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

TEST_F(MpegFile, FreeFormatHeaderIsPassedOver)
{
    // No header gives the length of a free-format frame, so none confirms it.
    for (int version : {3, 2, 0}) {
        SCOPED_TRACE(version);
        // Three of these stand 504 bytes apart, so headers do follow one another at a steady
        // distance. That alone is not enough to accept them.
        const Bytes free = Concat({FH().version(version).bitRateIndex(0).bytes(), Repeat(0, 500)});
        EXPECT_EQ(tag.GetMP3Info(Write("free.mp3", Concat({free, free, free}), 10'000)), kTypeMismatch);
        EXPECT_EQ(PropertiesOf(tag), kReset);
        // The free-format header must not end the search: the layer II stream behind it is still
        // found.
        ASSERT_EQ(tag.GetMP3Info(Write("free.mp3", Concat({free, FH().layer(2).stream(2)}), 10'000)), 0);
        EXPECT_EQ(tag.Layer(), "2");
    }
}

// Hostile streams: headers and VBR headers whose numbers a file chose, with
// what the analysis gives of each: a result code or values that follow
// from its numbers.
struct HostileStream {
    const char* name;
    Bytes start;
    std::size_t size; // of the audio, grown with zeros
    std::int32_t result;
    const char* encoding;
    double length;
    double lengthMs;

    // The size must be no smaller than start, since the subtraction is unsigned and would wrap to
    // a huge count.
    Bytes audio() const { return Concat({start, Repeat(0, size - start.size())}); }
};

std::vector<HostileStream> HostileStreams()
{
    // The first frame alone (its header's length), then free-format frames.
    const auto thenFree = [](Bytes first, const FH& header) {
        // Cuts off what the builder put behind the first frame, so that the free-format header
        // stands exactly where the first header says the next frame begins.
        first.resize(header.frameLength());
        // Works on a copy, so the header passed in keeps its own bit rate. Index 0 makes the frame
        // free format, which gives no rate to calculate with.
        const Bytes free = FH(header).bitRateIndex(0).bytes();
        return Concat({first, free, Repeat(0, 300), free});
    };
    const FH mpeg1 = FH();
    XingFields counted;
    counted.frames = 1000;
    counted.bytes = 100'000;
    XingFields largest;
    largest.frames = 0xFFFFFFFF;
    largest.bytes = 0xFFFFFFFF;
    XingFields manyBytes;
    manyBytes.frames = 1;
    manyBytes.bytes = 0xFFFFFFFF;
    // A single frame of 1152 samples with a delay and padding of 4095 each, the most that the 12
    // bits of either field hold. Together they are 8190 samples, more than the stream has, and the
    // length must stop at 0 rather than turn negative.
    XingFields gapOnly;
    gapOnly.frames = 1;
    gapOnly.lameTag = LameTag("LAME3.100", 4095, 4095);
    // The lengths follow from frames × samples per frame / sampling rate. The rate is the counted
    // bytes less the first frame, over that length. For the one-frame gap case that is 99,583 × 8
    // bits over 26.122 ms, 30,497 kbit/s: the rate uses the length before the gap is taken off.
    // Where neither a count nor a bit rate is there to divide by, the result is kDivisionByZero.
    return {
        // 0xF3010011 × 576 samples at 22.05 kHz; 4 bytes of audio over them.
        {"the fuzzed file", FreeFormatAfterXing(), 30, 0, "0 Kbit (VBR)", 106'499'370, 106'499'370'867},
        // 1000 × 1152 samples at 44.1 kHz: 26.1 s; 100,000 bytes less the
        // Xing frame's 417 over them: 30.5 kbit/s.
        {"free format after a counting Xing header", thenFree(XingFrame(mpeg1, 36, "Xing", counted), mpeg1), 100'000, 0,
         "30 Kbit (VBR)", 26, 26'122},
        {"free format after a counting Info header", thenFree(XingFrame(mpeg1, 36, "Info", counted), mpeg1), 100'000, 0,
         "30", 26, 26'122},
        {"free format after a counting VBRI header", thenFree(VbriFrame(mpeg1, 1000, 100'000), mpeg1), 100'000, 0,
         "30 Kbit (VBR)", 26, 26'122},
        {"free format after an Info header without a count",
         thenFree(XingFrame(mpeg1, 36, "Info", std::nullopt), mpeg1), 100'000, kDivisionByZero, "", 0, 0},
        {"free format after a Xing header without a count", thenFree(XingFrame(mpeg1, 36, "Xing", std::nullopt), mpeg1),
         100'000, kDivisionByZero, "", 0, 0},
        {"free format after a Xing header counting no frames", thenFree(XingFrame(mpeg1, 36, "Xing", 0), mpeg1),
         100'000, kDivisionByZero, "", 0, 0},
        {"free format after an MPEG-2.5 Xing header without a count",
         thenFree(XingFrame(FH().version(0).samplingIndex(2).channelMode(3), 13, "Xing", std::nullopt),
                  FH().version(0).samplingIndex(2).channelMode(3)),
         100'000, kDivisionByZero, "", 0, 0},
        // A plain first frame has its own rate: 100,000 bytes at 16,000 a second.
        {"free format after a plain frame", thenFree(mpeg1.frame(), mpeg1), 100'000, 0, "128", 6, 6'250},
        // 0xFFFFFFFF × 1152 samples at 44.1 kHz.
        {"the largest count", XingFrame(mpeg1, 36, "Xing", largest), 100'000, 0, "0 Kbit (VBR)", 112'195'064,
         112'195'064'033},
        // 0xFFFFFFFF bytes less the Xing frame over one frame of 26.1 ms.
        {"the largest byte count", XingFrame(mpeg1, 36, "Xing", manyBytes), 100'000, 0, "1315333606 Kbit (VBR)", 0, 26},
        {"a gap longer than the one frame", XingFrame(mpeg1, 36, "Xing", gapOnly), 100'000, 0, "30497 Kbit (VBR)", 0,
         0},
    };
}

// Through the analysis and through the combined read with a trailer after the audio.
TEST_F(MpegFile, HostileStreamsGiveACodeOrTheirNumbers)
{
    for (const HostileStream& c : HostileStreams()) {
        SCOPED_TRACE(c.name);
        const Bytes audio = c.audio();
        for (const bool withTrailer : {false, true}) {
            SCOPED_TRACE(withTrailer ? "GetID3v1Tag with MPEG" : "GetMP3Info");
            const std::string path = Write("hostile.mp3", withTrailer ? Concat({audio, ID3v1Trailer("Song")}) : audio);
            ID3Tag reader;
            // Both ways of reading must give the same code and numbers, so the 128 bytes of the
            // trailer may not count as audio.
            EXPECT_EQ(withTrailer ? reader.GetID3v1Tag(path, true) : reader.GetMP3Info(path), c.result);
            // Files of fewer than 258 bytes hold no trailer.
            EXPECT_EQ(reader.TagPresentV1(), withTrailer && c.size > 200);
            EXPECT_EQ(reader.Encoding(), c.encoding);
            EXPECT_EQ(reader.Length(), c.length);
            EXPECT_EQ(reader.LengthMs(), c.lengthMs);
            // The members are checked one by one above; this makes sure that flags and words such
            // as Version were reset as well.
            if (c.result != 0) {
                EXPECT_EQ(PropertiesOf(reader), kReset);
            }
        }
    }
}

TEST_F(MpegFile, SecondReadOfAFileWithoutHeaderLeavesResetValues)
{
    ASSERT_EQ(tag.GetMP3Info(Write("good.mp3", FH().crc(true).copyright(true).emphasis(1).stream(2), 100'000)), 0);
    // Makes sure that there is something to reset; otherwise the checks below would pass on an
    // object that was never filled.
    ASSERT_NE(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(Write("bad.mp3", Repeat(0, 5000))), kTypeMismatch);
    EXPECT_EQ(PropertiesOf(tag), kReset);

    // Fills the members again, because the next failure is of another kind: a good frame header is
    // found, and only the missing frame count stops the analysis.
    ASSERT_EQ(tag.GetMP3Info(dir.file("good.mp3")), 0);
    EXPECT_EQ(tag.GetMP3Info(Write("uncounted.mp3", XingFrame(FH(), 36, "Xing", std::nullopt), 100'000)),
              kDivisionByZero);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

TEST_F(MpegFile, VbrHeaderGivesLengthAndAverageBitRate)
{
    // The place of a Xing header depends on version and channels: 4 header bytes plus 32 of side
    // information in MPEG-1 stereo, 17 in MPEG-1 mono and MPEG-2 stereo, 9 in MPEG-2 mono. That
    // gives 36, 21 and 13 below. VBRI has one place for all modes.
    const FH mpeg1 = FH();
    const FH mpeg1Mono = FH().channelMode(3);
    const FH mpeg2 = FH().version(2);
    const FH mpeg2Mono = FH().version(2).channelMode(3);
    const FH mpeg25Mono = FH().version(0).samplingIndex(2).channelMode(3);
    const FH layer1 = FH().layer(3).bitRateIndex(4); // 128 kbit/s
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
    // A header at the wrong place or in lower case is no VBR header, so the frame's own rate
    // counts: 5,000,000 bytes at 16,000 a second are 312 s, and 500 s at the 10,000 of the MPEG-2
    // frame. The large count 0x010003E8 is 16,778,216 frames, or 438,288 s; dropping its top byte
    // would leave 1000 frames.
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
    // 30 frames are 0.78 s: the 19,583 bytes after the Xing frame over them
    // are 199.9 kbit/s, not a division by the rounded-down length.
    ASSERT_EQ(tag.GetMP3Info(Write("short.mp3", XingFrame(FH(), 36, "Xing", 30), 20'000)), 0);
    // The reported length is cut to whole seconds, here 0. The rate must come from the uncut 0.78
    // s.
    EXPECT_EQ(tag.Length(), 0);
    EXPECT_EQ(tag.Encoding(), "199 Kbit (VBR)");
}

TEST_F(MpegFile, VbrHeaderOfAFrameLateInTheWindowIsRead)
{
    // The frame and the one after it are read whole wherever the header starts.
    for (const std::size_t gap : {4096 - 47, 4096 - 38, 65535}) {
        SCOPED_TRACE(gap);
        // The frame count stands 44 bytes into the frame and the word Xing 36. With a gap of 4049
        // the count takes bytes 4093 to 4096 after the tag, one past a first read of 4096; with
        // 4058 the word itself starts at 4094 and is split. With 65535 the header starts at the
        // window's last byte.
        const Bytes file = Concat({ID3v2Tag(100), Repeat(0, gap), XingFrame(FH(), 36, "Xing", 12000)});
        // Tag and gap are added to the size, so the audio has the same 5,000,000 bytes in all
        // three cases and the rate stays 127.
        ASSERT_EQ(tag.GetMP3Info(Write("late.mp3", file, 100 + gap + 5'000'000)), 0);
        EXPECT_EQ(tag.Length(), 313);
        EXPECT_EQ(tag.Encoding(), "127 Kbit (VBR)");
    }
}

TEST_F(MpegFile, ConfirmsAHeaderByTheFrameThatFollows)
{
    // A layer I header (a false sync) where nothing follows at its length.
    const Bytes decoy = Concat({FH().layer(3).bytes(), Repeat(0, 300)});
    struct Case {
        const char* name;
        Bytes file;
        const char* layer;
        const char* version;
    } cases[] = {
        {"a false sync in junk", Concat({Repeat(0x20, 50), decoy, FH().stream(3)}), "3", "1.0"},
        {"a false sync in junk past the first read", Concat({ID3v2Tag(200), decoy, Repeat(0x20, 6000), FH().stream(2)}),
         "3", "1.0"},
        // MPEG-2 at 80 kbit/s: 261 bytes on, an MPEG-1 frame of another stream starts.
        {"a frame followed by another stream's", Concat({FH().version(2).frame(), FH().stream(2)}), "3", "1.0"},
        {"a false sync in the end of a tag that declares too little",
         Concat({ID3v2Tag(100), FH().layer(3).frame(), Repeat(0, 10), FH().layer(2).stream(2)}), "2", "1.0"},
        {"one frame that ends the file", FH().frame(), "3", "1.0"},
        {"one frame before a trailer", Concat({FH().layer(2).frame(), ID3v1Trailer("Song")}), "2", "1.0"},
        {"a truncated last frame", Concat({FH().stream(2), Bytes(100, 0x55)}), "3", "1.0"},
        {"frames whose bit rate changes",
         Concat({FH().bitRateIndex(5).frame(), FH().bitRateIndex(14).frame(), FH().bitRateIndex(1).frame()}), "3",
         "1.0"},
        {"frames with padding", FH().padding(true).stream(2), "3", "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tag.GetMP3Info(Write("sync.mp3", c.file)), 0);
        EXPECT_EQ(tag.Layer(), c.layer);
        EXPECT_EQ(tag.Version(), c.version);
    }
}

TEST_F(MpegFile, SkipsID3v2TagsRightAfterTheFirst)
{
    // Each later tag holds the frames of a layer I stream, which a reader
    // that takes them for audio reports.
    const Bytes layer1 = ID3v2TagAround(FH().layer(3).stream(4));
    // A later tag begins where the one before it ends, so an error in one size leads the search
    // astray at the next. In the footer case the end lies ten bytes further than the declared size
    // says, because an ID3v2.4 tag does not count its footer.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a second tag", Concat({ID3v2Tag(1000), layer1, FH().stream(2)})},
        {"three tags", Concat({ID3v2Tag(1000), layer1, layer1, FH().stream(2)})},
        {"a second tag of ten bytes", Concat({ID3v2Tag(1000), ID3v2Tag(10), FH().stream(2)})},
        {"a second tag after a tag with a footer", Concat({ID3v2TagWithFooter(500), layer1, FH().stream(2)})},
    };
    // Layer 1 in the result would mean that frames inside a tag were taken for audio; the real
    // stream is layer III at 128 kbit/s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tag.GetMP3Info(Write("tags.mp3", c.file)), 0);
        EXPECT_EQ(tag.Layer(), "3");
        EXPECT_EQ(tag.Encoding(), "128");
    }
}

TEST_F(MpegFile, FrameAfterAVbrHeaderGivesTheStreamsModes)
{
    // ffmpeg writes its Xing frame as stereo at the lowest rate that holds
    // it, whatever the audio frames are.
    const FH audio = FH().channelMode(3).crc(true).copyright(true).emphasis(1);
    const FH xing = FH().channelMode(0).bitRateIndex(5);
    // The place 36 fits the stereo mode of this frame. The header must be looked for by the modes
    // of its own frame, not by those of the mono frames behind it.
    Bytes file = XingFrame(xing, 36, "Info", 1000);
    // At bit-rate index 5, 64 kbit/s, a frame is 208 bytes. Cutting to that length puts the first
    // audio frame exactly where the second header is expected.
    file.resize(xing.frameLength());
    file = Concat({file, audio.stream(3)});
    ASSERT_EQ(tag.GetMP3Info(Write("modes.mp3", file, 100'000)), 0);
    EXPECT_EQ(tag.ChannelMode(), "Mono");
    // From the audio frames; the Info frame's own header would say 64.
    EXPECT_EQ(tag.Encoding(), "128");
    EXPECT_TRUE(tag.CRCProtection());
    EXPECT_TRUE(tag.Copyrighted());
    EXPECT_EQ(tag.Emphasis(), "50/15 microsec");
    EXPECT_EQ(tag.Length(), 26); // 1000 frames of 1152 samples at 44.1 kHz
}

TEST_F(MpegFile, LameTagGivesExactLengthAndEncoder)
{
    XingFields all;
    all.frames = 12000;
    all.bytes = 5'000'000;
    all.toc = true;
    all.quality = 78;
    // Takes the fields by value, so each case gets its own LAME tag while all, countOnly and
    // oneFrame stay without one.
    auto with = [](XingFields fields, const Bytes& lame) {
        fields.lameTag = lame;
        return fields;
    };
    XingFields countOnly;
    countOnly.frames = 12000;
    // One frame has 1152 samples, fewer than the 576 + 1000 that the LAME tag takes off, so its
    // length must be 0.
    XingFields oneFrame;
    oneFrame.frames = 1;
    const Bytes lame = LameTag("LAME3.100", 576, 1000);
    struct Case {
        const char* name;
        Bytes start;
        double lengthMs;
        const char* encoder;
        const char* encoding;
    } cases[] = {
        // 12000 × 1152 = 13,824,000 samples at 44.1 kHz, less 1576: 313,433.7 ms.
        {"LAME tag after all four fields", XingFrame(FH(), 36, "Xing", with(all, lame)), 313434, "LAME3.100",
         "127 Kbit (VBR)"},
        {"LAME tag after the count alone", XingFrame(FH(), 36, "Xing", with(countOnly, lame)), 313434, "LAME3.100",
         "127 Kbit (VBR)"},
        {"LAME tag in an Info header", XingFrame(FH(), 36, "Info", with(all, lame)), 313434, "LAME3.100", "128"},
        {"ffmpeg's tag", XingFrame(FH(), 36, "Xing", with(all, LameTag("Lavc59.37", 576, 1000))), 313434, "Lavc59.37",
         "127 Kbit (VBR)"},
        {"a short encoder string", XingFrame(FH(), 36, "Xing", with(all, LameTag("LAME3.90", 576, 1000))), 313434,
         "LAME3.90", "127 Kbit (VBR)"},
        {"a LAME tag of another revision", XingFrame(FH(), 36, "Xing", with(all, LameTag("LAME3.100", 576, 1000, 1))),
         313469, "LAME3.100", "127 Kbit (VBR)"},
        {"an unknown encoder", XingFrame(FH(), 36, "Xing", with(all, LameTag("GOGO3.10", 576, 1000))), 313469, "",
         "127 Kbit (VBR)"},
        {"no LAME tag", XingFrame(FH(), 36, "Xing", all), 313469, "", "127 Kbit (VBR)"},
        {"a gap longer than the stream", XingFrame(FH(), 36, "Info", with(oneFrame, lame)), 0, "LAME3.100", "128"},
        // Without a count, the bytes at the bit rate: 5,000,000 at 16,000 a second.
        {"no VBR header", FH().stream(2), 312500, "", "128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking off the gap needs a known encoder and a tag revision that is understood. Revision
        // 1 still gives the encoder's name, but keeps the full 13,824,000 samples, 313,469 ms; an
        // unknown encoder gives neither name nor gap. The LAME tag starts behind the optional
        // fields, so its place moves when only the count is there.
        ASSERT_EQ(tag.GetMP3Info(Write("lame.mp3", c.start, 5'000'000)), 0);
        EXPECT_EQ(tag.LengthMs(), c.lengthMs);
        EXPECT_EQ(tag.Encoder(), c.encoder);
        EXPECT_EQ(tag.Encoding(), c.encoding);
        // The lengths that left out the gap are those whose LAME tag was read.
        const bool gap = c.lengthMs == 313434 || c.lengthMs == 0;
        // Delay and padding are given together or not at all. A length that kept the gap must show
        // zeros here, so a caller never takes the gap off twice or not at all.
        EXPECT_EQ(tag.MP3Info().encoderDelay, gap ? 576 : 0);
        EXPECT_EQ(tag.MP3Info().encoderPadding, gap ? 1000 : 0);
    }
    // Reset with the other members.
    EXPECT_EQ(tag.GetMP3Info(Write("none.mp3", Repeat(0, 100))), kTypeMismatch);
    EXPECT_EQ(tag.LengthMs(), 0);
    EXPECT_EQ(tag.Encoder(), "");
}

TEST_F(MpegFile, VbrAverageUsesTheBytesTheEncoderCounted)
{
    // A cut file: the header counts 12000 frames in 5,000,000 bytes, of
    // which 100,000 are left. The average is the encoder's, 127.6 kbit/s.
    XingFields fields;
    fields.frames = 12000;
    // Without this count the average would come from the bytes left: 99,583 × 8 bits over 313.5 s,
    // 2 kbit/s. The length needs just the frame count and stays 313 s in the cut file.
    fields.bytes = 5'000'000;
    ASSERT_EQ(tag.GetMP3Info(Write("cut.mp3", XingFrame(FH(), 36, "Xing", fields), 100'000)), 0);
    EXPECT_EQ(tag.Encoding(), "127 Kbit (VBR)");
    EXPECT_EQ(tag.Length(), 313);
    ASSERT_EQ(tag.GetMP3Info(Write("vbri.mp3", VbriFrame(FH(), 12000, 5'000'000), 100'000)), 0);
    EXPECT_EQ(tag.Encoding(), "127 Kbit (VBR)");
}

TEST_F(MpegFile, LengthCountsOnlyTheAudioBytes)
{
    // 159,999 bytes at 128 kbit/s (16,000 bytes a second) are 9.99 s: any tag
    // byte counted as audio would make them 10.
    const Bytes audio = Concat({FH().stream(2), Repeat(0, 159'999 - 2 * 417)});
    const Bytes picture = ID3v2Tag(1'000'000);
    const Bytes trailer = ID3v1Trailer("Title");
    const Bytes ape = APEv2Tag(1000, true);
    const Bytes apeFooterOnly = APEv2Tag(1000, false);
    const Bytes lyrics = Lyrics3v2Block("La la la");
    const Bytes appended = ID3v2TagWithFooter(5000);
    // Trailing tags may stand one behind the other in several orders, so after each tag found the
    // search must start again at the new end. The last case has four of them in a row behind the
    // audio.
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no tags", audio},
        {"ID3v2 tag of 1 MB", Concat({picture, audio})},
        {"ID3v1 trailer", Concat({audio, trailer})},
        {"both", Concat({picture, audio, trailer})},
        {"APEv2 tag with its header", Concat({audio, ape})},
        {"APE tag with a footer alone", Concat({audio, apeFooterOnly})},
        {"APEv2 tag before the trailer", Concat({audio, ape, trailer})},
        {"Lyrics3v2 block before the trailer", Concat({audio, lyrics, trailer})},
        {"Lyrics3v2 block alone", Concat({audio, lyrics})},
        {"ID3v2 tag with a footer", Concat({audio, appended})},
        {"ID3v2 tag with a footer after the trailer", Concat({audio, trailer, appended})},
        {"ID3v2 tag with a footer after an APEv2 tag", Concat({audio, ape, appended})},
        {"every kind", Concat({picture, audio, ape, lyrics, trailer, appended})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tag.GetMP3Info(Write("audio.mp3", c.file)), 0);
        EXPECT_EQ(tag.Length(), 9);
        EXPECT_EQ(tag.LengthMs(), 10000); // 9999.94 ms
        // The file size is that of the whole file with its tags; only length and bit rate leave
        // them out.
        EXPECT_EQ(tag.FileSize(), static_cast<std::int32_t>(c.file.size()));
    }

    // 1,000,000 bytes of frames, the Xing frame left out, over 12000 × 1152
    // samples at 44.1 kHz: 25.5 kbit/s; the 100 KB APEv2 tag would make it 28.
    const Bytes vbr = Concat({XingFrame(FH(), 36, "Xing", 12000), Repeat(0, 1'000'000 - 2 * 417)});
    // The builder's two frames are part of the 1,000,000 bytes, hence the 2 × 417 taken off the
    // zeros above. The count in the Xing header gives the length; the tags can falsify just the
    // rate.
    ASSERT_EQ(tag.GetMP3Info(Write("vbr.mp3", Concat({picture, vbr, APEv2Tag(100'000, true), trailer}))), 0);
    EXPECT_EQ(tag.Encoding(), "25 Kbit (VBR)");
    EXPECT_EQ(tag.Length(), 313);
}

TEST_F(MpegFile, BytesThatOnlyLookLikeATrailingTagAreAudio)
{
    const Bytes audio = Concat({FH().stream(2), Repeat(0, 159'999 - 2 * 417)});
    // The mirror of the test above: the audio is again one byte short of ten seconds, so even one
    // byte of these tails that counts as audio makes the length 10.
    Bytes apeTooLong = APEv2Tag(10, false);
    // The footer is the last 32 bytes, and its bytes 12 to 15 hold the size, lowest byte first.
    // 0x7F in byte 15 alone stands for 2,130,706,432 bytes.
    apeTooLong[apeTooLong.size() - 32 + 15] = 0x7F; // size 2 GiB
    Bytes apeHeaderLast = APEv2Tag(10, true);
    apeHeaderLast.resize(apeHeaderLast.size() - 32); // ends in its header
    Bytes lyricsUnopened = Lyrics3v2Block("La la la");
    // Spoils the first letter of LYRICSBEGIN, so the size at the end leads to a place where no
    // block starts.
    lyricsUnopened[0] = 'X';
    Bytes lyricsBadSize = Lyrics3v2Block("La la la");
    // The last of the six size digits, which stand before the nine letters of LYRICS200.
    lyricsBadSize[lyricsBadSize.size() - 10] = 'x';
    Bytes footerNotSynchsafe = ID3v2TagWithFooter(100);
    // A footer ends in its size, which uses seven bits a byte. 0x80 sets the eighth bit, so the
    // size is not valid.
    footerNotSynchsafe[footerNotSynchsafe.size() - 1] = 0x80;
    struct Case {
        const char* name;
        Bytes tail;
    } cases[] = {
        {"an APE footer that claims more than the file holds", apeTooLong},
        {"an APE header at the end", apeHeaderLast},
        {"LYRICS200 without LYRICSBEGIN", lyricsUnopened},
        {"a Lyrics3v2 size that is no number", lyricsBadSize},
        {"an ID3v2 footer whose size is not synchsafe", footerNotSynchsafe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tag.GetMP3Info(Write("audio.mp3", Concat({audio, c.tail}))), 0);
        EXPECT_EQ(tag.Length(), 10);
    }
}

TEST_F(MpegFile, LargeFilesKeepTheirLength)
{
    // 300,000,000 bytes at 16,000 a second. Eight times the bytes is 2.4 billion bits, more than a
    // signed 32-bit number holds, so the calculation needs a wider type than the FileSize member
    // has.
    ASSERT_EQ(tag.GetMP3Info(Write("cbr.mp3", FH().stream(2), 300'000'000)), 0);
    EXPECT_EQ(tag.Length(), 18750);
    EXPECT_EQ(tag.FileSize(), 300'000'000);

    // 300,000,000 bytes over 60,000 × 1152 samples at 44.1 kHz (1567 s): 1531.2 kbit/s.
    ASSERT_EQ(tag.GetMP3Info(Write("vbr.mp3", XingFrame(FH(), 36, "Xing", 60000), 300'000'000)), 0);
    EXPECT_EQ(tag.Encoding(), "1531 Kbit (VBR)");
    EXPECT_EQ(tag.Length(), 1567);

    const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    // The largest size that FileSize can hold, 2,147,483,647. At 16,000 bytes a second that is
    // 134,217.7 s, cut to 134,217.
    ASSERT_EQ(tag.GetMP3Info(Write("largest.mp3", FH().stream(2), largest)), 0);
    EXPECT_EQ(tag.FileSize(), largest);
    EXPECT_EQ(tag.Length(), 134217);
}

TEST_F(MpegFile, FileOf2GiBOverflows)
{
    // One byte more than FileSize can hold. The analysis must refuse it with kOverflow rather than
    // give a negative size, with and without a VBR header.
    const std::int64_t size = std::int64_t{1} << 31;
    EXPECT_EQ(tag.GetMP3Info(Write("huge.mp3", FH().stream(2), size)), kOverflow);
    EXPECT_EQ(PropertiesOf(tag), kReset);
    EXPECT_EQ(tag.GetMP3Info(Write("huge-vbr.mp3", XingFrame(FH(), 36, "Xing", 60000), size)), kOverflow);
    EXPECT_EQ(PropertiesOf(tag), kReset);
}

// The members are words and whole numbers made from the record; the record
// keeps what they round off or leave out.
void ExpectMembersOfTheRecord(const ID3Tag& tag)
{
    const MP3Info info = tag.MP3Info();
    static const std::map<MP3Info::Version, std::string> versions = {
        {MP3Info::Version::Mpeg1, "1.0"}, {MP3Info::Version::Mpeg2, "2.0"}, {MP3Info::Version::Mpeg25, "2.5"}};
    static const std::map<MP3Info::ChannelMode, std::string> modes = {
        {MP3Info::ChannelMode::Stereo, "Stereo"},
        {MP3Info::ChannelMode::JointStereo, "Joint Stereo"},
        {MP3Info::ChannelMode::DualChannel, "2 Channel"},
        {MP3Info::ChannelMode::Mono, "Mono"}};
    static const std::map<MP3Info::Emphasis, std::string> emphases = {
        {MP3Info::Emphasis::None, "None"},
        {MP3Info::Emphasis::Microseconds50_15, "50/15 microsec"},
        {MP3Info::Emphasis::Reserved, "invalid"},
        {MP3Info::Emphasis::CcittJ17, "CITT j. 17"}};
    // Leaves this function when there was no analysis: the maps below have no entry for None, and
    // at() would throw.
    ASSERT_NE(info.version, MP3Info::Version::None);
    EXPECT_EQ(versions.at(info.version), tag.Version());
    EXPECT_EQ(std::to_string(info.layer), tag.Layer());
    // Encoding is the record's whole kbit/s as text, with the VBR mark added only when the stream
    // is VBR.
    EXPECT_EQ(std::to_string(info.bitRate) + (info.vbr ? " Kbit (VBR)" : ""), tag.Encoding());
    EXPECT_EQ(info.samplingRate, tag.Audio());
    EXPECT_EQ(modes.at(info.channelMode), tag.ChannelMode());
    EXPECT_EQ(emphases.at(info.emphasis), tag.Emphasis());
    EXPECT_EQ(info.crcProtection, tag.CRCProtection());
    EXPECT_EQ(info.copyrighted, tag.Copyrighted());
    EXPECT_EQ(info.original, tag.Original());
    EXPECT_EQ(info.seconds, tag.Length());
    EXPECT_EQ(info.lengthMs, tag.LengthMs());
    // Rounding to the nearest millisecond moves a length by up to half a millisecond; the last
    // digit leaves room for the error of the floating-point product.
    EXPECT_NEAR(info.length * 1000, static_cast<double>(info.lengthMs), 0.5001); // rounded to the millisecond
    EXPECT_EQ(info.encoder, tag.Encoder());
    EXPECT_EQ(info.fileSize, tag.FileSize());
}

TEST_F(MpegFile, RecordGivesTheStreamInNumbers)
{
    // 159,999 bytes at 128 kbit/s: 9.9999375 s, which the members give as 9 s and 10,000 ms.
    const Bytes audio = Concat({FH().stream(2), Repeat(0, 159'999 - 2 * 417)});
    XingFields lame;
    lame.frames = 12000;
    lame.bytes = 5'000'000;
    lame.lameTag = LameTag("LAME3.100", 576, 1000);
    // Every field differs from the builder's usual header, apart from layer and bit-rate index, so
    // a record that mixed up two flags or kept a default would show. Index 9 in MPEG-2.5 is 80
    // kbit/s.
    const FH odd =
        FH().version(0).samplingIndex(2).channelMode(2).crc(true).copyright(true).original(false).emphasis(3);
    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t size; // 0: the bytes' own
        // Filled by position in the order of MP3Info. The file size is given as 0 and set in the
        // loop; members left out at the end take their defaults, which serves the cases without an
        // encoder gap.
        MP3Info expected;
    } cases[] = {
        {"CBR between tags",
         Concat({ID3v2Tag(1000), audio, APEv2Tag(100, true), ID3v1Trailer("Song")}),
         0,
         {MP3Info::Version::Mpeg1, 3, 128, false, 44100, MP3Info::ChannelMode::JointStereo, MP3Info::Emphasis::None,
          false, false, true, 0, 159'999 / 16000.0, 10000, 9, "", 0, 1000, 1000 + 159'999}},
        // 12000 × 1152 samples at 44.1 kHz less the gap of 1576: 313.4337 s.
        {"Xing with a LAME tag",
         XingFrame(FH(), 36, "Xing", lame),
         5'000'000,
         {MP3Info::Version::Mpeg1,
          3,
          127,
          true,
          44100,
          MP3Info::ChannelMode::JointStereo,
          MP3Info::Emphasis::None,
          false,
          false,
          true,
          12000,
          (12000 * 1152 - 1576) / 44100.0,
          313434,
          313,
          "LAME3.100",
          0,
          0,
          5'000'000,
          576,
          1000}},
        {"Info, CBR of counted frames",
         XingFrame(FH(), 36, "Info", 12000),
         5'000'000,
         {MP3Info::Version::Mpeg1, 3, 128, false, 44100, MP3Info::ChannelMode::JointStereo, MP3Info::Emphasis::None,
          false, false, true, 12000, 12000 * 1152 / 44100.0, 313469, 313, "", 0, 0, 5'000'000}},
        // 80 kbit/s, 10,000 bytes a second; behind 100 bytes of junk.
        {"MPEG-2.5 dual channel with every flag",
         Concat({Repeat(0, 100), odd.stream(2)}),
         1'000'100,
         {MP3Info::Version::Mpeg25, 3, 80, false, 8000, MP3Info::ChannelMode::DualChannel, MP3Info::Emphasis::CcittJ17,
          true, true, false, 0, 100.0, 100'000, 100, "", 0, 100, 1'000'100}},
    };
    // Not const, because the loop fills in the expected file size.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expected.fileSize = c.size ? c.size : static_cast<std::int64_t>(c.bytes.size());
        ASSERT_EQ(tag.GetMP3Info(Write("record.mp3", c.bytes, c.size)), 0);
        const MP3Info info = tag.MP3Info();
        EXPECT_EQ(info.version, c.expected.version);
        EXPECT_EQ(info.layer, c.expected.layer);
        EXPECT_EQ(info.bitRate, c.expected.bitRate);
        EXPECT_EQ(info.vbr, c.expected.vbr);
        EXPECT_EQ(info.samplingRate, c.expected.samplingRate);
        EXPECT_EQ(info.channelMode, c.expected.channelMode);
        EXPECT_EQ(info.emphasis, c.expected.emphasis);
        EXPECT_EQ(info.crcProtection, c.expected.crcProtection);
        EXPECT_EQ(info.copyrighted, c.expected.copyrighted);
        EXPECT_EQ(info.original, c.expected.original);
        EXPECT_EQ(info.frames, c.expected.frames);
        // The length is a quotient, so it is compared with a small tolerance in the last binary
        // digits; the whole numbers around it must match exactly.
        EXPECT_DOUBLE_EQ(info.length, c.expected.length);
        EXPECT_EQ(info.lengthMs, c.expected.lengthMs);
        EXPECT_EQ(info.seconds, c.expected.seconds);
        EXPECT_EQ(info.encoder, c.expected.encoder);
        EXPECT_EQ(info.fileSize, c.expected.fileSize);
        // Start and end are offsets in the file, and the end is the first byte after the audio.
        // Between tags that gives 1000 and 160,999; behind 100 bytes of junk the start is 100. An
        // Info or Xing frame is still inside the range, so the start stays 0 there.
        EXPECT_EQ(info.audioStart, c.expected.audioStart);
        EXPECT_EQ(info.audioEnd, c.expected.audioEnd);
        EXPECT_EQ(info.encoderDelay, c.expected.encoderDelay);
        EXPECT_EQ(info.encoderPadding, c.expected.encoderPadding);
        ExpectMembersOfTheRecord(tag);
    }
}

TEST_F(MpegFile, RecordIsResetWithTheMembers)
{
    // Functions rather than results, so that each failure happens after the good read in the loop.
    // They use the fixture's tag through the reference capture.
    const std::vector<std::pair<const char*, std::function<std::int32_t()>>> failures = {
        {"no frame header", [&] { return tag.GetMP3Info(Write("none.mp3", Repeat(0, 1000))); }},
        {"no frame count", [&] { return tag.GetMP3Info(Write("xing.mp3", XingFrame(FH(), 36, "Xing", 0), 10'000)); }},
        {"too long", [&] { return tag.GetMP3Info(Write("huge.mp3", FH().stream(2), std::int64_t{1} << 31)); }},
        {"missing", [&] { return tag.GetMP3Info(dir.file("missing.mp3")); }},
        {"a tag read without the analysis", [&] { return tag.GetID3v1Tag(Write("plain.mp3", FH().stream(2))); }},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        ASSERT_EQ(tag.GetMP3Info(Write("good.mp3", FH().stream(2))), 0);
        // Without a filled record, the checks for empty values below would prove nothing.
        ASSERT_EQ(tag.MP3Info().version, MP3Info::Version::Mpeg1);
        // The code is not looked at here; this test is about what the record holds afterwards. The
        // last entry is no failure of the read at all, but it runs no analysis and so must clear
        // the old record too.
        failure();
        const MP3Info info = tag.MP3Info();
        EXPECT_EQ(info.version, MP3Info::Version::None);
        EXPECT_EQ(info.fileSize, 0);
        EXPECT_EQ(info.bitRate, 0);
        EXPECT_EQ(info.audioEnd, 0);
    }
}

TEST_F(MpegFile, GetID3v1TagIncludesMP3Info)
{
    const std::string path =
        Write("v1.mp3", Concat({FH().channelMode(3).stream(2), Repeat(0, 20'000 - 2 * 417), ID3v1Trailer("Song")}));
    ASSERT_EQ(tag.GetID3v1Tag(path, true), 0);
    EXPECT_TRUE(tag.TagPresentV1());
    EXPECT_EQ(tag.TitleV1(), "Song");
    EXPECT_EQ(tag.ChannelMode(), "Mono");
    // The trailer's 128 bytes count in the file size, though not in the audio.
    EXPECT_EQ(tag.FileSize(), 20'000 + 128);

    // The same file without the flag: the tag is read, but the MPEG values of the read before must
    // not stay, since they could belong to another file.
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
    // The raw string hands the backslashes on to Python, which makes the four header bytes of
    // them. They are repeated size / 4 times, so a size that is no multiple of 4 is rounded down.
    const char* program = R"(
import sys
from mutagen.id3 import ID3, APIC, TIT2
path, size = sys.argv[1], int(sys.argv[2])
tags = ID3()
tags.add(TIT2(encoding=3, text='Song'))
tags.add(APIC(encoding=3, mime='image/jpeg', type=3, desc='Front', data=b'\xff\xfb\x90\x64' * (size // 4)))
tags.save(path)
)";
    // A maker that fails must throw: going on would compare a file without its tag and blame the
    // analysis.
    if (RunPython(program, {path, std::to_string(size)}).status != 0)
        throw std::runtime_error("mutagen could not tag " + path);
}

// Appends an APEv2 tag with a title and a text of `size` bytes, as mutagen writes it.
void AddApeTag(const std::string& path, std::size_t size)
{
    const char* program = R"(
import sys
from mutagen.apev2 import APEv2
tags = APEv2()
tags['Title'] = 'Song'
tags['Notes'] = 'n' * int(sys.argv[2])
tags.save(sys.argv[1])
)";
    if (RunPython(program, {path, std::to_string(size)}).status != 0)
        throw std::runtime_error("mutagen could not add an APEv2 tag to " + path);
}

void AppendTrailer(const std::string& path)
{
    // Reads the file and writes it back with the trailer behind it. It must be the last step for a
    // stream, since an ID3v1 trailer is only found in the last 128 bytes.
    WriteFile(path, Concat({ReadFile(path), ID3v1Trailer("Song")}));
}

void Ffmpeg(const std::string& path, const std::string& args)
{
    // The input is a 440 Hz tone of three seconds made by ffmpeg itself, so no sample file is
    // needed. The arguments stand between input and output and so apply to the output. They go to
    // the shell as they are; only the path is quoted. -nostdin keeps ffmpeg from waiting on the
    // terminal.
    const std::string line =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=3 " + args + " " + ShellQuote(path);
    if (RunCommand(line).status != 0)
        throw std::runtime_error("could not make " + path + " with: " + line);
}

// What ffprobe says of a file's audio stream; nothing when it finds none.
struct Probe {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    // In bits a second, unlike the analysis, which gives kbit/s. It and the duration are 0 when
    // ffprobe does not state them.
    long bitRate = 0;
    double duration = 0;
};

std::optional<Probe> FindProbe(const std::string& path)
{
    const CommandResult r =
        RunCommand("ffprobe -v quiet -print_format json -show_streams -show_format " + ShellQuote(path));
    if (r.status != 0)
        return std::nullopt;
    const nlohmann::json json = nlohmann::json::parse(r.output);
    // ffprobe writes these values as JSON strings, hence stod. A key that is not there gives 0.
    // The number of channels is a plain JSON number and is taken directly.
    auto number = [](const nlohmann::json& object, const char* key) {
        return object.contains(key) ? std::stod(object.at(key).get<std::string>()) : 0.0;
    };
    for (const auto& stream : json.value("streams", nlohmann::json::array())) {
        // A cover picture in a tag is listed as a video stream and must be passed over.
        if (stream.at("codec_type") != "audio")
            continue;
        // The first audio stream decides. The duration is that of the whole file, from the format
        // part, while the rate is the stream's own.
        return Probe{stream.at("codec_name"), static_cast<int>(number(stream, "sample_rate")), stream.at("channels"),
                     static_cast<long>(number(stream, "bit_rate")), number(json.at("format"), "duration")};
    }
    return std::nullopt;
}

// For streams the tests made themselves, where finding no audio is an error. The peer files use
// FindProbe, which lets the caller skip such a file.
Probe RunFfprobe(const std::string& path)
{
    if (auto probe = FindProbe(path))
        return *probe;
    throw std::runtime_error("ffprobe found no audio stream in " + path);
}

// What mutagen says of each file's audio: layer, sample_rate, mode (3 is
// mono), bitrate (bit/s), length (s); null when it finds none.
std::map<std::string, nlohmann::json> MutagenAudio(const std::vector<std::string>& files)
{
    // One Python process reads all the files and prints one JSON object a line. An exception on
    // one file gives null for it and lets the rest go on.
    const char* program = R"(
import sys, json, mutagen.mp3
for path in sys.argv[1:]:
    try:
        i = mutagen.mp3.MP3(path).info
        info = {'layer': i.layer, 'sample_rate': i.sample_rate, 'mode': i.mode,
                'bitrate': i.bitrate, 'length': i.length}
    except Exception:
        info = None
    print(json.dumps({'file': path, 'info': info}))
)";
    const CommandResult r = RunPython(program, files);
    if (r.status != 0)
        throw std::runtime_error("mutagen could not read the files");
    std::map<std::string, nlohmann::json> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json json = nlohmann::json::parse(line);
        // Keyed by the path exactly as it was passed in, so a caller must look it up with the same
        // string.
        out[json.at("file")] = json.at("info");
    }
    return out;
}

// The milliseconds that ffmpeg decodes, which leave out the encoder delay
// and padding that a LAME tag gives (ffprobe's duration counts them).
double DecodedMs(const std::string& path, int sampleRate)
{
    const CommandResult r =
        RunCommand("ffmpeg -nostdin -loglevel quiet -i " + ShellQuote(path) + " -f s16le -ac 1 - | wc -c");
    if (r.status != 0)
        throw std::runtime_error("ffmpeg could not decode " + path);
    // The output is mono with 16 bits a sample, two bytes. 264,600 bytes at 44,100 Hz are 132,300
    // samples, or 3000 ms.
    return std::stod(r.output) / 2 * 1000 / sampleRate;
}

// fn over the items, `width` at a time: each call runs processes of its own.
template <typename Item, typename Fn> auto ParallelMap(const std::vector<Item>& items, Fn fn, std::size_t width = 8)
{
    // decltype does not evaluate the call, so an empty list is fine here: it gives an empty
    // result.
    std::vector<decltype(fn(items.front()))> out;
    // Starts a batch, then waits for all of it before the next, so no more than width calls run at
    // the same time.
    for (std::size_t i = 0; i < items.size(); i += width) {
        std::vector<std::future<decltype(fn(items.front()))>> batch;
        for (std::size_t j = i; j < std::min(items.size(), i + width); ++j)
            batch.push_back(std::async(std::launch::async, fn, items[j]));
        // The results are fetched in the order of the items, not in the order the calls finish, so
        // result i belongs to item i. An exception thrown in a call comes out of get().
        for (auto& future : batch)
            out.push_back(future.get());
    }
    return out;
}

struct Stream {
    const char* name;
    int sampleRate; // what the stream is made for; ffprobe must agree
    // Makes the file at the path it is given. It runs on a thread of its own next to other makers,
    // so it must not touch shared state.
    std::function<void(const std::string&)> make;
    const char* channelMode; // ffprobe tells only mono from two channels
    bool vbr = false;
    bool crc = false;
    const char* encoder = ""; // how the LAME tag's encoder string begins
};

Stream Lame(const char* name, int rate, int channels, const std::string& args, const char* mode, bool vbr = false)
{
    // The lambda copies rate, channels and args, because it runs long after this function has
    // returned. The name and mode are kept as pointers and must be string literals or live as
    // long.
    return {name,  rate,       [=](const std::string& path) { MakeMp3(path, {3, rate, channels, args}); }, mode, vbr,
            false, "LAME3.100"};
}

std::vector<Stream> Streams()
{
    // Covers the three MPEG versions, both layers that the encoders write, the four channel modes,
    // and CBR next to VBR. The name is for the trace, the sampling rate and mode are what the file
    // must turn out to have.
    std::vector<Stream> streams = {
        Lame("44.1 kHz CBR", 44100, 2, "-b 128 -m j", "Joint Stereo"),
        Lame("44.1 kHz VBR", 44100, 2, "-V2 -m j", "Joint Stereo", true),
        Lame("48 kHz stereo", 48000, 2, "-b 192 -m s", "Stereo"),
        Lame("32 kHz mono", 32000, 1, "-b 64 -m m", "Mono"),
        Lame("24 kHz", 24000, 2, "-b 64 -m j", "Joint Stereo"),
        Lame("22.05 kHz VBR", 22050, 2, "-V2 -m j", "Joint Stereo", true),
        Lame("16 kHz mono VBR", 16000, 1, "-V2 -m m", "Mono", true),
        Lame("8 kHz mono VBR", 8000, 1, "-V2 -m m", "Mono", true),
        Lame("11.025 kHz stereo", 11025, 2, "-b 32 -m s", "Stereo"),
        Lame("dual channel", 44100, 2, "-b 128 -m d", "2 Channel"),
        {"layer II", 48000, [](const std::string& path) { Ffmpeg(path, "-ac 2 -ar 48000 -c:a mp2 -b:a 192k -f mp2"); },
         "Stereo"},
        {"MPEG-2 layer II mono", 24000,
         [](const std::string& path) { Ffmpeg(path, "-ac 1 -ar 24000 -c:a mp2 -b:a 64k -f mp2"); }, "Mono"},
        // ffmpeg's muxer writes its Xing frame as stereo, whatever mode the
        // audio frames after it use, and its own LAME tag.
        {"ffmpeg's Xing", 44100,
         [](const std::string& path) { Ffmpeg(path, "-ac 2 -ar 44100 -c:a libmp3lame -q:a 2"); }, "Joint Stereo", true,
         false, "Lavc"},
        {"ffmpeg's Xing before mono frames", 44100,
         [](const std::string& path) { Ffmpeg(path, "-ac 1 -ar 44100 -c:a libmp3lame -q:a 2"); }, "Mono", true, false,
         "Lavc"},
        {"1 MB picture", 44100,
         [](const std::string& path) {
             MakeMp3(path, {3, 44100, 2, "-b 128 -m j"});
             AddPicture(path, 1 << 20);
         },
         "Joint Stereo", false, false, "LAME3.100"},
        {"VBR with a 1 MB picture", 44100,
         [](const std::string& path) {
             MakeMp3(path, {3, 44100, 2, "-V2 -m j"});
             AddPicture(path, 1 << 20);
         },
         "Joint Stereo", true, false, "LAME3.100"},
        // Without Info or Xing the length comes from the audio bytes alone.
        {"layer II with a picture and a trailer", 48000,
         [](const std::string& path) {
             Ffmpeg(path, "-ac 2 -ar 48000 -c:a mp2 -b:a 192k -f mp2");
             AddPicture(path, 1 << 20);
             AppendTrailer(path);
         },
         "Stereo"},
        {"layer II with APEv2 tags by mutagen", 48000,
         [](const std::string& path) {
             Ffmpeg(path, "-ac 2 -ar 48000 -c:a mp2 -b:a 192k -f mp2");
             AddApeTag(path, 60'000);
             AppendTrailer(path);
         },
         "Stereo"},
    };
    // Frames of 144 bytes have no room for LAME's Info header.
    Stream small = Lame("8 kHz mono CBR", 8000, 1, "-b 16 -m m", "Mono");
    // With no Info header there is no LAME tag, so the prefix that Lame sets is taken back and the
    // test expects an empty encoder.
    small.encoder = "";
    streams.push_back(small);
    // The -p switch makes lame write a checksum into each frame; the flag tells the test to expect
    // it.
    Stream crc = Lame("CRC", 44100, 2, "-b 128 -m j -p", "Joint Stereo");
    crc.crc = true;
    streams.push_back(crc);
    return streams;
}

class RealStreams : public ::testing::Test {
protected:
    // One finished stream with what the peers say of it. The tests only read these, so the slow
    // work is done once a suite.
    struct Made {
        Stream stream;
        std::string path;
        Probe probe;
        nlohmann::json mutagen;
        double decodedMs = 0;
    };

    // Made once, all at the same time: each maker and peer is a process of its own.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<TempDir>();
        std::vector<std::pair<Stream, std::string>> todo;
        // The file name takes the number of streams so far, which keeps the names apart while
        // several makers write into the same folder.
        for (const Stream& stream : Streams())
            todo.emplace_back(stream, dir_->file("stream" + std::to_string(todo.size()) + ".mp3"));
        // For one stream the steps must run in this order: the file has to exist before the peers
        // read it, and the decoder needs the sampling rate that ffprobe found. If a step throws,
        // made_ stays null.
        made_ = std::make_unique<std::vector<Made>>(ParallelMap(todo, [](const std::pair<Stream, std::string>& s) {
            s.first.make(s.second);
            const Probe probe = RunFfprobe(s.second);
            return Made{s.first, s.second, probe, MutagenAudio({s.second}).at(s.second),
                        DecodedMs(s.second, probe.sampleRate)};
        }));
    }

    // Called at the end of each suite that uses this fixture, also of the derived one further
    // down, whose own set-up then makes the streams again.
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
    // The rates of the versions do not overlap: MPEG-1 has 32, 44.1 and 48 kHz, MPEG-2 has 16,
    // 22.05 and 24, and MPEG-2.5 has 8, 11.025 and 12. So the rate alone tells the version.
    if (rate >= 32000)
        return "1.0";
    return rate >= 16000 ? "2.0" : "2.5";
}

TEST_F(RealStreams, AgreeWithFfprobe)
{
    // Null when the set-up threw. The test must stop here, since the loop would read through a
    // null pointer.
    ASSERT_TRUE(made_);
    for (const Made& m : *made_) {
        SCOPED_TRACE(m.stream.name);
        // Checks the maker rather than the analysis: if the encoder resampled, the comparisons
        // below would test another stream than the one named.
        ASSERT_EQ(m.probe.sampleRate, m.stream.sampleRate);
        ID3Tag tag;
        ASSERT_EQ(tag.GetMP3Info(m.path), 0);
        EXPECT_EQ(tag.Version(), VersionOfRate(m.probe.sampleRate));
        EXPECT_EQ(tag.Layer(), m.probe.codec == "mp2" ? "2" : "3");
        EXPECT_EQ(tag.Audio(), m.probe.sampleRate);
        EXPECT_EQ(tag.ChannelMode() == "Mono", m.probe.channels == 1);
        EXPECT_EQ(tag.ChannelMode(), m.stream.channelMode);
        // ffprobe counts the Xing frame, which holds no audio, into the
        // average of a VBR stream; mutagen leaves it out.
        const long bitRate = m.stream.vbr ? m.mutagen.at("bitrate").get<long>() : m.probe.bitRate;
        // The division drops the rest, as the analysis does: 127,600 bit/s gives 127.
        const std::string kbit = std::to_string(bitRate / 1000);
        EXPECT_EQ(tag.Encoding(), m.stream.vbr ? kbit + " Kbit (VBR)" : kbit);
        // ffprobe counts a trailing APEv2 tag as audio.
        if (std::abs(m.probe.duration * 1000 - m.decodedMs) < 1000) {
            // Compared only where ffprobe's duration is within a second of the decoded length. The
            // tolerance is one second because Length is cut to whole seconds.
            EXPECT_LE(std::abs(tag.Length() - m.probe.duration), 1.0) << "ffprobe: " << m.probe.duration;
        }
        EXPECT_LE(std::abs(tag.Length() - m.decodedMs / 1000), 1.0) << "ffmpeg decodes " << m.decodedMs << " ms";
        // The strict check: within one millisecond of what is really decoded. It holds only if
        // delay, padding and tag bytes are all left out.
        EXPECT_LE(std::abs(tag.LengthMs() - m.decodedMs), 1.0) << "ffmpeg decodes " << m.decodedMs << " ms";
        // rfind from position 0 finds the text only at the very start, so it tests a prefix. An
        // empty prefix matches anything, which is why the next line also checks that the encoder
        // is empty exactly when none is expected.
        EXPECT_EQ(tag.Encoder().rfind(m.stream.encoder, 0), 0u) << tag.Encoder();
        EXPECT_EQ(tag.Encoder().empty(), *m.stream.encoder == 0) << tag.Encoder();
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
        // The combined read must give the same properties as the analysis alone, for files with
        // and without a trailer.
        EXPECT_EQ(PropertiesOf(withInfo), PropertiesOf(direct));
    }
}

// The test files of other tag libraries, beside the source folder.
std::filesystem::path PeerFolder()
{
    // KESTREL_SOURCE_DIR comes from the build and must have no slash at its end, or parent_path
    // would only remove that slash and not go up a folder.
    return std::filesystem::path(KESTREL_SOURCE_DIR).parent_path() / "shared" / "peer-files";
}

// Where mutagen and ffprobe agree on a property, GetMP3Info gives it too.
// The real streams of up to 256 KiB and the hostile ones, with a trailer and
// without, as the seed corpus of the MPEG fuzzer: written to
// $KESTREL_FUZZ_SEED_DIR when it is set. Each reads as it does above.
class MpegFuzzSeeds : public RealStreams {};

TEST_F(MpegFuzzSeeds, StreamsOfEveryKindAndHostileOnes)
{
    ASSERT_TRUE(made_);
    TempDir scratch;
    const char* seedDir = std::getenv("KESTREL_FUZZ_SEED_DIR");
    // Without the variable the seeds go to a temporary folder, so the reads are still checked on
    // an ordinary run.
    const std::string folder = seedDir ? std::string(seedDir) : scratch.path();
    std::filesystem::create_directories(folder);
    int n = 0;
    // Writes one seed and checks its result at once. The running number keeps the names apart, so
    // a stream with and without a trailer becomes two files.
    const auto seed = [&](const Bytes& bytes, std::int32_t result) {
        const std::string path = folder + "/mpeg-" + std::to_string(n++);
        WriteFile(path, bytes);
        ID3Tag tag;
        EXPECT_EQ(tag.GetMP3Info(path), result);
    };
    for (const Made& m : *made_) {
        SCOPED_TRACE(m.stream.name);
        // Larger streams, such as those with a 1 MB picture, are left out of the seeds.
        if (std::filesystem::file_size(m.path) <= 256 * 1024)
            seed(ReadFile(m.path), 0);
    }
    for (const HostileStream& c : HostileStreams()) {
        SCOPED_TRACE(c.name);
        seed(c.audio(), c.result);
        // The same code is expected with the trailer, since it does not belong to the audio.
        seed(Concat({c.audio(), ID3v1Trailer("Song")}), c.result);
    }
}

TEST(PeerFiles, AgreeWithMutagenAndFfprobeWhereTheyAgree)
{
    const std::filesystem::path folder = PeerFolder();
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no peer files at " << folder;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".mp3")
            files.push_back(entry.path().string());
    // A folder is listed in no fixed order; sorting gives the same order of failures on each run.
    std::sort(files.begin(), files.end());
    const auto mutagen = MutagenAudio(files);
    // The results come in the order of files, so probes[i] belongs to files[i]. The files must not
    // be reordered after this point.
    const auto probes = ParallelMap(files, FindProbe);
    // Files where the result is another on purpose.
    const std::map<std::string, std::int32_t> expectedResults = {
        {"mutagen/bad-xing.mp3", kDivisionByZero}, // its Xing header counts no frames
    };

    // Counts the files whose values were really compared. Files that a peer cannot read and those
    // with a special expected result are not counted.
    int compared = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = std::filesystem::relative(files[i], folder).string();
        const nlohmann::json& m = mutagen.at(files[i]);
        const std::optional<Probe>& f = probes[i];
        if (m.is_null() || !f)
            continue; // a peer finds no audio
        SCOPED_TRACE(name);
        ID3Tag tag;
        const auto expected = expectedResults.find(name);
        const std::int32_t result = tag.GetMP3Info(files[i]);
        // For these files only the code is checked; the peers accept them, so comparing values
        // would make no sense.
        if (expected != expectedResults.end()) {
            EXPECT_EQ(result, expected->second);
            continue;
        }
        ASSERT_EQ(result, 0);
        ++compared;
        if (m.at("sample_rate") == f->sampleRate) {
            EXPECT_EQ(tag.Audio(), f->sampleRate);
            EXPECT_EQ(tag.Version(), VersionOfRate(f->sampleRate));
        }
        const int probedLayer = f->codec == "mp1" ? 1 : f->codec == "mp2" ? 2 : 3;
        if (m.at("layer") == probedLayer) {
            EXPECT_EQ(tag.Layer(), std::to_string(probedLayer));
        }
        // Both peers must agree on mono or not before the analysis is held to it. Mode 3 is the
        // header's value for a single channel.
        if ((m.at("mode") == 3) == (f->channels == 1)) {
            EXPECT_EQ(tag.ChannelMode() == "Mono", f->channels == 1);
        }
        const double mutagenKbit = m.at("bitrate").get<double>() / 1000;
        const double probedKbit = f->bitRate / 1000.0;
        // The peers count bytes a little differently, so the rate is only checked where they are
        // less than 1 kbit/s apart.
        if (std::abs(mutagenKbit - probedKbit) < 1) {
            // Whole kbit/s, rounded down, between the two.
            const int kbit = std::atoi(tag.Encoding().c_str());
            // With 127.6 and 128.2 from the peers, any whole number from 127 to 129 is accepted.
            // atoi above stops at the space, so it also reads a rate with the VBR mark.
            EXPECT_GE(kbit, std::floor(std::min(mutagenKbit, probedKbit))) << mutagenKbit << ", " << probedKbit;
            EXPECT_LE(kbit, std::ceil(std::max(mutagenKbit, probedKbit))) << mutagenKbit << ", " << probedKbit;
        }
        // Where the peers' lengths differ by more than a second, neither can serve as the measure
        // and the length is not checked here.
        if (std::abs(m.at("length").get<double>() - f->duration) <= 1) {
            EXPECT_LE(std::abs(tag.Length() - f->duration), 1.0) << "ffprobe: " << f->duration;
        }
        // A cut LAME file decodes to less than its tag says; where mutagen,
        // which takes LAME's delay and padding off too, matches the decoder,
        // so must we. (Both peers overlook ffmpeg's own tag after junk.)
        if (tag.Encoder().rfind("LAME", 0) == 0) {
            // The length of one frame, used as tolerance: 1152 samples at 44.1 kHz are 26.1 ms,
            // and so are 576 at 22.05 kHz.
            const double frameMs = (tag.Version() == "1.0" ? 1152.0 : 576.0) * 1000 / tag.Audio();
            const double decoded = DecodedMs(files[i], static_cast<int>(tag.Audio()));
            // Decoding is the measure only where mutagen comes within one frame of it, which
            // leaves out files that were cut short.
            if (std::abs(m.at("length").get<double>() * 1000 - decoded) <= frameMs) {
                EXPECT_LE(std::abs(tag.LengthMs() - decoded), frameMs) << "ffmpeg decodes " << decoded << " ms";
            }
        }
    }
    // Guards against a run that passes because nearly all files were skipped, for example when a
    // peer program reads none of them.
    EXPECT_GT(compared, 50);
}

} // namespace
} // namespace kestrel::test
