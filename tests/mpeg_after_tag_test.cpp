// A read of the tags with the MPEG properties takes the start of the file
// from the tag's read rather than read it again: what it gives is what the
// MPEG analysis alone gives, whatever the tag's size.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <string>
#include <tuple>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// What the analysis found, as one comparable value.
auto Facts(const MP3Info& i)
{
    return std::tuple(static_cast<int>(i.version), i.layer, i.bitRate, i.vbr, i.samplingRate,
                      static_cast<int>(i.channelMode), i.frames, i.lengthMs, i.encoder, i.fileSize, i.audioStart,
                      i.audioEnd, i.encoderDelay);
}

// Both combined reads against GetMP3Info of a fresh object.
void ExpectCombinedReadsAgree(const std::string& file)
{
    ID3Tag alone;
    const std::int32_t code = alone.GetMP3Info(file);
    ID3Tag both, v2;
    EXPECT_EQ(both.GetID3v1v2Tag(file, true), code);
    EXPECT_EQ(v2.GetID3v2Tag(file, true), code);
    EXPECT_EQ(Facts(both.MP3Info()), Facts(alone.MP3Info()));
    EXPECT_EQ(Facts(v2.MP3Info()), Facts(alone.MP3Info()));
}

TEST(MpegAfterTag, CombinedReadsGiveWhatTheAnalysisAloneGives)
{
    TempDir dir;
    const std::string audio = dir.file("audio.mp3");
    MakeMp3(audio);
    const Bytes stream = ReadFile(audio);
    const Bytes title = TextBody(kLatin1, "Title");
    const struct {
        const char* name;
        Bytes head;
    } cases[] = {
        {"no tag", {}},
        {"a tag within the first read", ID3v2Builder(3).frame("TIT2", title).padding(100).build()},
        {"a tag just short of 4 KiB", ID3v2Builder(3).frame("TIT2", title).padding(4096 - 10 - 21 - 1).build()},
        {"a tag of 4 KiB", ID3v2Builder(3).frame("TIT2", title).padding(4096 - 10 - 21).build()},
        {"a tag larger than the first read", ID3v2Builder(4).frame("TIT2", title).padding(9000).build()},
        {"two tags in a row", Concat({ID3v2Builder(3).frame("TIT2", title).padding(5000).build(),
                                      ID3v2Builder(4).frame("TALB", title).build()})},
        {"junk after the tag", Concat({ID3v2Builder(3).frame("TIT2", title).padding(6000).build(), Bytes(3000, 0x55)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        WriteFile(file, Concat({c.head, stream}));
        ExpectCombinedReadsAgree(file);
    }
}

TEST(MpegAfterTag, PeerFilesGiveTheSameProperties)
{
    const std::vector<std::string> files = PeerFiles();
    if (files.empty())
        GTEST_SKIP() << "no peer files folder";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ExpectCombinedReadsAgree(file);
    }
}

} // namespace
} // namespace kestrel::test
