// Junk before an ID3v2 tag (bytes that are neither a tag nor audio, then
// the tag, then the audio): the MPEG analysis finds the audio after the tag
// and tells where the tag is; no write hides that tag behind a new one or
// changes a byte of the junk; the tool says the junk is there.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <cstdlib>
#include <string>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// Bytes with no frame sync (no 0xFF) and no "ID3" in them.
Bytes Junk(std::size_t count)
{
    Bytes junk(count);
    for (std::size_t i = 0; i < count; ++i)
        junk[i] = static_cast<std::uint8_t>('a' + i % 26);
    return junk;
}

Bytes TagWithCover(std::size_t coverSize)
{
    return ID3v2Builder(3)
        .frame("TIT2", TextBody(kLatin1, "Behind junk"))
        .frame("APIC", PictureBody(kLatin1, "image/jpeg", 3, "", Numbered(coverSize, 7)))
        .padding(64)
        .build();
}

// mutagen's length of the stream, in milliseconds.
long MutagenLengthMs(const std::string& file)
{
    const CommandResult r =
        RunPython("import sys, mutagen.mp3\nprint(round(mutagen.mp3.MP3(sys.argv[1]).info.length * 1000))", {file});
    EXPECT_EQ(r.status, 0);
    return std::atol(r.output.c_str());
}

class JunkBeforeTag : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeMp3(audio_, {.seconds = 3, .lameArgs = "-b 128"});
        stream = ReadFile(audio_);
    }
    TempDir dir;
    std::string audio_ = dir.file("audio.mp3");
    Bytes stream;
};

// The cases differ in where the tag lies and what it holds; the analysis
// must give the stream's facts as without the junk and the tag, and the tag's
// offset only where junk precedes a tag that the window holds.
TEST_F(JunkBeforeTag, TheAnalysisFindsTheAudioAfterTheTagAndTellsWhereTheTagIs)
{
    const Bytes cover = TagWithCover(100000);
    const Bytes small = ID3v2Builder(4).frame("TIT2", TextBody(kUtf8, "Small")).build();
    const Bytes lead = ID3v2Builder(3).frame("TALB", TextBody(kLatin1, "At the start")).build();
    // A header that declares more bytes than the file holds is no tag.
    const Bytes overlong = ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).declaredSize(10000000).build();
    const struct {
        const char* name;
        Bytes head;
        std::int64_t behind;     // the tag's offset that the analysis gives; 0 none
        std::int64_t audioStart; // -1: no audio found
    } cases[] = {
        {"2 KB of junk, a tag with a 100 KB cover", Concat({Junk(2048), cover}), 2048,
         static_cast<std::int64_t>(2048 + cover.size())},
        {"2 KB of junk, a small tag", Concat({Junk(2048), small}), 2048,
         static_cast<std::int64_t>(2048 + small.size())},
        {"a tag, junk, a second tag", Concat({lead, Junk(1000), cover}), static_cast<std::int64_t>(lead.size() + 1000),
         static_cast<std::int64_t>(lead.size() + 1000 + cover.size())},
        {"junk alone", Junk(2048), 0, 2048},
        {"junk and a header that declares too much", Concat({Junk(2048), overlong}), 0,
         static_cast<std::int64_t>(2048 + overlong.size())},
        {"junk beyond the window, a tag with a cover", Concat({Junk(70000), cover}), 0, -1},
    };
    ID3Tag plain;
    ASSERT_EQ(plain.GetMP3Info(audio_), 0);
    const MP3Info expected = plain.MP3Info();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        WriteFile(file, Concat({c.head, stream}));
        ID3Tag alone, combined;
        const std::int32_t code = alone.GetMP3Info(file);
        EXPECT_EQ(combined.GetID3v1v2Tag(file, true), code);
        if (c.audioStart < 0) {
            EXPECT_EQ(code, kTypeMismatch);
            continue;
        }
        ASSERT_EQ(code, 0);
        for (const MP3Info& info : {alone.MP3Info(), combined.MP3Info()}) {
            EXPECT_EQ(info.id3v2BehindJunk, c.behind);
            EXPECT_EQ(info.audioStart, c.audioStart);
            EXPECT_EQ(info.lengthMs, expected.lengthMs);
            EXPECT_EQ(info.bitRate, expected.bitRate);
            EXPECT_EQ(info.samplingRate, expected.samplingRate);
        }
        EXPECT_EQ(combined.GetFrameV2("TIT2").text(), "") << "a tag behind junk is not read";
    }
}

TEST_F(JunkBeforeTag, MutagenMeasuresTheSameStream)
{
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({Junk(2048), TagWithCover(100000), stream}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetMP3Info(file), 0);
    EXPECT_NEAR(static_cast<double>(tag.MP3Info().lengthMs), static_cast<double>(MutagenLengthMs(file)), 30.0);
}

// An ID3v2 write would put a new tag at the start, in front of the junk,
// and hide the tag behind it (mutagen does so): refused, with the file left
// byte for byte. The trailer at the end is written, the junk and the tag kept.
TEST_F(JunkBeforeTag, WritesKeepTheJunkAndTheTagByteForByte)
{
    const std::string file = dir.file("song.mp3");
    const Bytes original = Concat({Junk(2048), TagWithCover(100000), stream});
    WriteFile(file, original);

    {
        ID3Tag tag;
        tag.GetID3v1v2Tag(file, true);
        tag.SetFrameV2("TIT2", Value("New title"));
        // As for a broken tag at the start: the result code, nothing written.
        EXPECT_EQ(tag.UpdateID3v2Tag(file), kInvalidArgument);
        EXPECT_EQ(ReadFile(file), original);
        // The preview says why.
        try {
            tag.PreviewUpdateV2(file);
            ADD_FAILURE() << "previewed as written";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kInvalidArgument);
            EXPECT_NE(std::string(e.what()).find("at byte 2048"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(file), original);
    }

    ID3Tag tag;
    tag.GetID3v1Tag(file);
    tag.TitleV1("Trailer title");
    ASSERT_EQ(tag.UpdateID3v1Tag(file), 0);
    const Bytes written = ReadFile(file);
    ASSERT_EQ(written.size(), original.size() + 128);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), written.begin()));
    const CommandResult peer = RunPython("import sys, mutagen.mp3, mutagen.id3\n"
                                         "f = mutagen.mp3.MP3(sys.argv[1])\n"
                                         "print(mutagen.id3.ID3(sys.argv[1]).get('TIT2'), round(f.info.length * 1000))",
                                         {file});
    ASSERT_EQ(peer.status, 0);
    // mutagen takes the trailer for the tags, as it finds no ID3v2 tag at the start.
    EXPECT_EQ(peer.output.substr(0, 14), "Trailer title ") << peer.output;
    ASSERT_EQ(tag.GetMP3Info(file), 0);
    EXPECT_NEAR(static_cast<double>(tag.MP3Info().lengthMs), std::atof(peer.output.substr(14).c_str()), 30.0);
}

TEST_F(JunkBeforeTag, TheToolSaysTheJunkIsThereAndWritesNoTagInFrontOfIt)
{
    const std::string file = dir.file("song.mp3");
    const Bytes original = Concat({Junk(2048), TagWithCover(100000), stream});
    WriteFile(file, original);
    const ToolResult shown = RunTool({"show", file});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("  ID3v2 behind junk: a tag at byte 2048 "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("  MPEG\n"), std::string::npos) << shown.out;
    EXPECT_NE(RunTool({"show", "--json", file}).out.find("\"id3v2_behind_junk\":2048"), std::string::npos);

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"set", "-t", "New", file}, {"set", "-n", "-t", "New", file}}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(file + ": not written (error 5)"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(file), original);
    }
}

} // namespace
} // namespace kestrel::test
