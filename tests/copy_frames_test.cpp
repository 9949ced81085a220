// ID3Tag::CopyFramesV2: frames copied by identity key from one file's tag
// into a tag object, converted into the version that its update writes.
// The reference is the library's own conversion of the source (an update
// with UpdateVersionV2), and mutagen reads the result.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// A frame's fields, whatever the encoding of its texts.
std::string Fields(const FrameV2& f)
{
    std::string fields;
    for (const std::string& text : f.Texts())
        fields += text + "|";
    const ByteString data = f.Data();
    return fields + f.URL() + "|" + f.MIMEType() + "|" + std::to_string(f.PictureType()) + "|" +
           std::string(data.begin(), data.end());
}

// The frames of each key in tag order, as a read lists them: the bodies,
// or only the fields.
std::map<std::string, std::vector<std::string>> FramesByKey(const std::string& file, bool bodies = true)
{
    ID3Tag tag;
    EXPECT_EQ(tag.GetID3v2Tag(file), 2);
    std::map<std::string, std::vector<std::string>> frames;
    for (const auto& f : *tag.FramesV2()) {
        const ByteString body = f->Body();
        frames[Catalogue::IdentityKey(*f)].push_back(bodies ? std::string(body.begin(), body.end()) : Fields(*f));
    }
    return frames;
}

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

const std::vector<std::string> kCopied = {"TPE1",     "TCON",       "TDOR",  "TIPL",      "TXXX:mood",
                                          "PRIV:own", "COMM:n:eng", "APIC:", "USLT:l:eng"};

// A 2.4 tag with multi-string texts and frames that ID3v2.3 holds in
// another form, and a second PRIV of one owner and two covers without
// description (keys that name two frames).
Bytes SourceTag()
{
    return ID3v2Builder(4)
        .frame("TIT2", TextBody(kLatin1, "Source title"))
        .frame("TPE1", TextListBody(kUtf8, {"Ann", "Bob"}))
        .frame("TCON", TextListBody(kLatin1, {"Rock", "Pop"}))
        .frame("TDOR", TextBody(kLatin1, "1968"))
        .frame("TIPL", TextListBody(kLatin1, {"producer", "Ann"}))
        .frame("TXXX", UserTextBody(kLatin1, "mood", "calm"))
        .frame("PRIV", Concat({FromText("own"), Bytes{0, 1}}))
        .frame("PRIV", Concat({FromText("own"), Bytes{0, 2}}))
        .frame("COMM", CommentBody(kLatin1, "eng", "n", "Note"))
        .frame("APIC", PictureBody(kLatin1, "image/png", 3, "", Repeat(0x11, 40)))
        .frame("APIC", PictureBody(kLatin1, "image/png", 4, "", Repeat(0x22, 40)))
        .frame("USLT", CommentBody(kLatin1, "eng", "l", "Words"))
        .padding(32)
        .build();
}

// A 2.3 tag with frames of some keys (to be replaced or removed) and of
// others (to stay).
Bytes DestinationTag()
{
    return ID3v2Builder(3)
        .frame("TIT2", TextBody(kLatin1, "Dest title"))
        .frame("TPE1", TextBody(kLatin1, "Old artist"))
        .frame("TXXX", UserTextBody(kLatin1, "mood", "angry"))
        .frame("TXXX", UserTextBody(kLatin1, "other", "stays"))
        .frame("PRIV", Concat({FromText("own"), Bytes{0, 9}}))
        .padding(32)
        .build();
}

class CopyFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(source, Concat({SourceTag(), AudioFrames(4)}));
        WriteFile(dest, Concat({DestinationTag(), AudioFrames(4)}));
        // The reference: the library's conversion of the source to 2.3.
        WriteFile(converted, ReadFile(source));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(converted), 2);
        tag.UpdateVersionV2(3);
        ASSERT_EQ(tag.UpdateID3v2Tag(converted), 0);
        ASSERT_EQ(tag.TagVersionV2(), 3) << tag.LastWriteV2();
    }

    TempDir dir;
    const std::string source = dir.file("source.mp3");
    const std::string dest = dir.file("dest.mp3");
    const std::string converted = dir.file("converted.mp3");
};

TEST_F(CopyFrames, IntoAn23TagAsTheConversionWritesThem)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
    ASSERT_EQ(tag.CopyFramesV2(source, kCopied), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
    EXPECT_EQ(tag.TagVersionV2(), 3);

    std::map<std::string, std::vector<std::string>> expected = FramesByKey(converted);
    expected["TIT2"] = {Text(TextBody(kLatin1, "Dest title"))};
    expected["TXXX:other"] = {Text(UserTextBody(kLatin1, "other", "stays"))};
    EXPECT_EQ(FramesByKey(dest), expected);

    // mutagen, without its own conversion to 2.4, reads the 2.3 forms:
    // TORY and IPLS, one TPE1 and TCON string each, no NUL in them.
    const CommandResult read = RunPython(R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1], translate=False)
print(json.dumps({"version": t.version[1], "keys": sorted(t.keys()),
                  "TPE1": t["TPE1"].text, "TCON": t["TCON"].text, "TORY": t["TORY"].text,
                  "IPLS": t["IPLS"].people}))
)",
                                         {dest});
    ASSERT_EQ(read.status, 0) << read.output;
    const json frames = json::parse(read.output);
    EXPECT_EQ(frames["version"], 3);
    EXPECT_EQ(frames["keys"], json::array({"APIC:", "APIC: ", "COMM:n:eng", "IPLS", "PRIV:own:\x01", "PRIV:own:\x02",
                                           "TCON", "TIT2", "TORY", "TPE1", "TXXX:mood", "TXXX:other", "USLT:l:eng"}));
    EXPECT_EQ(frames["TPE1"], json::array({"Ann/Bob"}));
    EXPECT_EQ(frames["TCON"], json::array({"Rock/Pop"}));
    EXPECT_EQ(frames["TORY"], json::array({"1968"}));
    EXPECT_EQ(frames["IPLS"], json::array({json::array({"producer", "Ann"})}));
}

TEST_F(CopyFrames, IntoAn24TagKeepsTheFramesAsTheyAre)
{
    WriteFile(dest, Concat({ID3v2Builder(4).frame("TIT2", TextBody(kLatin1, "Dest title")).padding(16).build(),
                            AudioFrames(4)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
    ASSERT_EQ(tag.CopyFramesV2(source, kCopied), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
    // New frames take the narrowest encoding that holds their texts.
    std::map<std::string, std::vector<std::string>> expected = FramesByKey(source, false);
    expected["TIT2"] = FramesByKey(dest, false)["TIT2"];
    ASSERT_EQ(expected["TIT2"].size(), 1u);
    EXPECT_EQ(expected["TIT2"][0].rfind("Dest title|", 0), 0u);
    EXPECT_EQ(FramesByKey(dest, false), expected);
}

TEST_F(CopyFrames, ASecondCopyWritesNothing)
{
    for (int round = 0; round < 2; ++round) {
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
        ASSERT_EQ(tag.CopyFramesV2(source, kCopied), 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
        if (round == 1) {
            EXPECT_EQ(tag.LastWriteV2(), "unchanged");
        }
    }
}

TEST_F(CopyFrames, AKeyTheSourceLacksRemovesTheFramesOfIt)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
    ASSERT_EQ(tag.CopyFramesV2(source, {"TXXX:other", "TALB"}), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
    const auto frames = FramesByKey(dest);
    EXPECT_FALSE(frames.contains("TXXX:other"));
    EXPECT_TRUE(frames.contains("TXXX:mood")) << "a key not asked stays";
    EXPECT_EQ(frames.at("TPE1"), std::vector<std::string>{Text(TextBody(kLatin1, "Old artist"))});
}

TEST_F(CopyFrames, ErrorsOfTheSourceChangeNothing)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
    EXPECT_EQ(tag.CopyFramesV2(dir.file("missing.mp3"), kCopied), kFileNotFound);
    const Bytes before = ReadFile(dest);
    ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
    EXPECT_EQ(tag.LastWriteV2(), "unchanged");
    EXPECT_EQ(ReadFile(dest), before);
}

} // namespace
} // namespace kestrel::test
