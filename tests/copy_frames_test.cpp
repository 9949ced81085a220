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
#include "support/MutagenListing.h"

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

// Frames keyed by element id, group symbol and language, as mutagen
// writes them: two chapters with embedded frames, a table of contents, two
// GRID of two symbols, USER in two languages, two PRIV of one owner.
const char* const kKeyedKinds = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
u = 3 if v == 4 else 1
t = m.ID3()
t.add(m.TIT2(encoding=u, text=['Source Ж']))
t.add(m.CHAP(element_id='ch1', start_time=0, end_time=1000, start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF,
             sub_frames=[m.TIT2(encoding=u, text=['Eins Ж']), m.WXXX(encoding=0, desc='', url='http://a.example')]))
t.add(m.CHAP(element_id='ch2', start_time=1000, end_time=2000, start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF,
             sub_frames=[m.TIT2(encoding=u, text=['Zwei'])]))
t.add(m.CTOC(element_id='toc', flags=3, child_element_ids=['ch1', 'ch2'], sub_frames=[m.TIT2(encoding=u, text=['Inhalt'])]))
t.add(m.GRID(owner='http://one.example', group=0x81, data=b'one'))
t.add(m.GRID(owner='http://two.example', group=0x82, data=b'two'))
t.add(m.USER(encoding=u, lang='eng', text='Terms Ж'))
t.add(m.USER(encoding=0, lang='deu', text='Bedingungen'))
t.add(m.PRIV(owner='own', data=b'\x01'))
t.add(m.PRIV(owner='own', data=b'\x02'))
t.save(path, v2_version=v)
)";

// The destination: a chapter of an asked key with other times, one of a
// key not asked, a GRID of the second symbol with other data.
const char* const kKeyedDestination = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Dest']))
t.add(m.CHAP(element_id='ch1', start_time=5, end_time=6, sub_frames=[m.TIT2(encoding=0, text=['Old'])]))
t.add(m.CHAP(element_id='ch9', start_time=7, end_time=8, sub_frames=[]))
t.add(m.GRID(owner='http://old.example', group=0x82, data=b'old'))
t.save(path, v2_version=v)
)";

const std::vector<std::string> kKeyed = {"CHAP:ch1", "CHAP:ch2", "CTOC:toc", "GRID:129",
                                         "GRID:130", "USER:eng", "USER:deu", "PRIV:own"};

// mutagen's keys of a file's tag, sorted, and the texts of its chapters.
json MutagenKeys(const std::string& file)
{
    const CommandResult read = RunPython(R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1], translate=False)
print(json.dumps({"version": t.version[1], "keys": sorted(t.keys()),
                  "ch1": [str(s) for s in t["CHAP:ch1"].sub_frames["TIT2"].text] if "CHAP:ch1" in t else []}))
)",
                                         {file});
    EXPECT_EQ(read.status, 0) << read.output;
    return json::parse(read.output);
}

TEST(CopyFramesByKey, CopiesEveryKindByItsWholeKeyFromMutagenTagsOfBothVersions)
{
    for (const int from : {3, 4}) {
        for (const int into : {3, 4}) {
            SCOPED_TRACE("2." + std::to_string(from) + " into 2." + std::to_string(into));
            const TempDir dir;
            const std::string source = dir.file("source.mp3");
            std::filesystem::rename(MutagenTaggedFile(dir, kKeyedKinds, {std::to_string(from)}), source);
            const std::string dest = dir.file("dest.mp3");
            std::filesystem::rename(MutagenTaggedFile(dir, kKeyedDestination, {std::to_string(into)}), dest);
            // The reference: the library's conversion of the source.
            const std::string converted = dir.file("converted.mp3");
            WriteFile(converted, ReadFile(source));
            ID3Tag reference;
            ASSERT_EQ(reference.GetID3v2Tag(converted), 2);
            reference.UpdateVersionV2(into);
            ASSERT_EQ(reference.UpdateID3v2Tag(converted), 0);

            const std::vector<std::string> title = FramesByKey(dest).at("TIT2");
            for (int round = 0; round < 2; ++round) {
                ID3Tag tag;
                ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
                ASSERT_EQ(tag.CopyFramesV2(source, kKeyed), 0);
                ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
                if (round == 1) {
                    EXPECT_EQ(tag.LastWriteV2(), "unchanged") << "a second copy changes nothing";
                }
            }
            std::map<std::string, std::vector<std::string>> expected = FramesByKey(converted);
            expected.erase("TIT2");
            std::map<std::string, std::vector<std::string>> got = FramesByKey(dest);
            EXPECT_EQ(got.at("TIT2"), title) << "a key not asked stays";
            EXPECT_EQ(got.count("CHAP:ch9"), 1u) << "a key not asked stays";
            got.erase("TIT2");
            got.erase("CHAP:ch9");
            EXPECT_EQ(got, expected);
            ASSERT_EQ(expected.at("PRIV:own").size(), 2u);

            const json read = MutagenKeys(dest);
            EXPECT_EQ(read["version"], into);
            EXPECT_EQ(read["keys"], json::array({"CHAP:ch1", "CHAP:ch2", "CHAP:ch9", "CTOC:toc", "GRID:129", "GRID:130",
                                                 "PRIV:own:\x01", "PRIV:own:\x02", "TIT2", "USER:deu", "USER:eng"}));
            EXPECT_EQ(read["ch1"], json::array({"Eins Ж"}));
        }
    }
}

// A key the source lacks takes the destination's frames of it away.
TEST(CopyFramesByKey, AChapterKeyTheSourceLacksRemovesTheChapter)
{
    const TempDir dir;
    const std::string source = dir.file("source.mp3");
    std::filesystem::rename(MutagenTaggedFile(dir, kKeyedKinds, {"4"}), source);
    const std::string dest = dir.file("dest.mp3");
    std::filesystem::rename(MutagenTaggedFile(dir, kKeyedDestination, {"3"}), dest);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(dest), 2);
    ASSERT_EQ(tag.CopyFramesV2(source, {"CHAP:ch9"}), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(dest), 0);
    const auto frames = FramesByKey(dest);
    EXPECT_FALSE(frames.contains("CHAP:ch9"));
    EXPECT_TRUE(frames.contains("CHAP:ch1"));
    EXPECT_TRUE(frames.contains("GRID:130"));
}

} // namespace
} // namespace kestrel::test
