// Frames addressed by description: user texts (TXXX), user links (WXXX) and
// lyrics (USLT), read from what mutagen writes and written for mutagen to
// read, in ID3v2.3 and 2.4 and every encoding each version has.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Two frames of each kind a description for every encoding; ASCII texts for
// ISO-8859-1.
const char* const kDescribedFrames = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
for e in ([0, 1, 2, 3] if v == 4 else [0, 1]):
    wide = lambda s: s + ' Ж' if e else s
    t.add(m.TXXX(encoding=e, desc=wide('REPLAYGAIN %d' % e), text=[wide('-6.%d dB' % e)]))
    t.add(m.WXXX(encoding=e, desc=wide('link %d' % e), url='http://example.com/%d' % e))
    t.add(m.USLT(encoding=e, lang=['eng', 'deu', 'fra', 'ita'][e], desc=wide('verse %d' % e), text=wide('la la %d\nline' % e)))
t.add(m.TXXX(encoding=1, desc='MusicBrainz Album Id', text=['a1', 'b2']))
t.add(m.TXXX(encoding=0, desc='', text=['no description']))
t.save(path, v2_version=v)
)";

class DescribedFrames : public ::testing::TestWithParam<int> {
protected:
    std::string MutagenFile() { return MutagenTaggedFile(dir, kDescribedFrames, {std::to_string(GetParam())}); }
    std::vector<int> Encodings() const { return GetParam() == 4 ? std::vector{0, 1, 2, 3} : std::vector{0, 1}; }

    TempDir dir;
};

std::string Wide(int encoding, const std::string& text)
{
    return encoding ? text + " Ж" : text;
}

const char* const kLanguages[] = {"eng", "deu", "fra", "ita"};

TEST_P(DescribedFrames, ReadsWhatMutagenWrote)
{
    const std::string path = MutagenFile();
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    for (const int e : Encodings()) {
        SCOPED_TRACE(e);
        const std::string n = std::to_string(e);
        EXPECT_EQ(tag.GetUserTextV2(Wide(e, "REPLAYGAIN " + n)), Wide(e, "-6." + n + " dB"));
        EXPECT_EQ(tag.GetUserURLV2(Wide(e, "link " + n)), "http://example.com/" + n);
        EXPECT_EQ(tag.GetLyricsV2(Wide(e, "verse " + n), kLanguages[e]), Wide(e, "la la " + n + "\nline"));
        EXPECT_EQ(tag.GetLyricsV2(Wide(e, "verse " + n)), Wide(e, "la la " + n + "\nline")); // any language
        EXPECT_EQ(tag.GetLyricsV2(Wide(e, "verse " + n), "zzz"), "");
    }
    // mutagen joins the strings with "/" in ID3v2.3, which has no string lists.
    EXPECT_EQ(tag.GetUserTextV2("MusicBrainz Album Id"), GetParam() == 4 ? std::string("a1\0b2", 5) : "a1/b2");
    EXPECT_EQ(tag.GetUserTextV2(""), "no description");
    EXPECT_EQ(tag.GetUserTextV2("replaygain 0"), ""); // descriptions are case-sensitive
    EXPECT_EQ(tag.GetUserURLV2("REPLAYGAIN 0"), "");
}

// Changes, additions and removals by description, each checked in what
// mutagen reads of the written file.
TEST_P(DescribedFrames, WritesWhatMutagenReads)
{
    const std::string path = MutagenFile();
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.SetUserTextV2("REPLAYGAIN 0", "+1.0 dB"), 0);
    EXPECT_EQ(tag.SetUserTextV2(Wide(1, "REPLAYGAIN 1"), ""), 0);
    EXPECT_EQ(tag.SetUserTextV2("New Ω", std::string("one\0two", 7)), 0);
    EXPECT_EQ(tag.SetUserTextV2("gone", ""), 0); // no such frame: nothing happens
    EXPECT_EQ(tag.SetUserURLV2("link 0", "http://changed.example/"), 0);
    EXPECT_EQ(tag.SetUserURLV2("new link Δ", "http://new.example/"), 0);
    EXPECT_EQ(tag.SetUserURLV2(Wide(1, "link 1"), ""), 0);
    EXPECT_EQ(tag.SetLyricsV2("Neu Ж", "verse 0", "eng"), 0);
    EXPECT_EQ(tag.SetLyricsV2("Other words", "verse 0", "spa"), 0); // another language: another frame
    EXPECT_EQ(tag.SetLyricsV2("", Wide(1, "verse 1")), 0);          // any language
    EXPECT_EQ(tag.SetLyricsV2("Fresh", "chorus"), 0);               // no language: XXX
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    const json dump = MutagenListing(path);
    EXPECT_EQ(dump["version"], GetParam());
    std::map<std::string, std::vector<std::string>> seen; // "id desc lang" -> texts or url
    for (const json& f : dump["frames"]) {
        const std::string key = f["id"].get<std::string>() + "|" + f.value("desc", "") + "|" + f.value("lang", "");
        EXPECT_EQ(seen.count(key), 0u) << key;
        seen[key] = f.contains("url") ? std::vector<std::string>{f["url"]} : f["texts"].get<std::vector<std::string>>();
    }
    using Texts = std::vector<std::string>;
    EXPECT_EQ(seen["TXXX|REPLAYGAIN 0|"], Texts{"+1.0 dB"});
    EXPECT_EQ(seen.count("TXXX|REPLAYGAIN 1 Ж|"), 0u);
    EXPECT_EQ(seen["TXXX|New Ω|"], (Texts{"one", "two"}));
    EXPECT_EQ(seen["TXXX|MusicBrainz Album Id|"], GetParam() == 4 ? (Texts{"a1", "b2"}) : Texts{"a1/b2"});
    EXPECT_EQ(seen["WXXX|link 0|"], Texts{"http://changed.example/"});
    EXPECT_EQ(seen["WXXX|new link Δ|"], Texts{"http://new.example/"});
    EXPECT_EQ(seen.count("WXXX|link 1 Ж|"), 0u);
    EXPECT_EQ(seen["USLT|verse 0|eng"], Texts{"Neu Ж"});
    EXPECT_EQ(seen["USLT|verse 0|spa"], Texts{"Other words"});
    EXPECT_EQ(seen.count("USLT|verse 1 Ж|deu"), 0u);
    EXPECT_EQ(seen["USLT|chorus|XXX"], Texts{"Fresh"});
    if (GetParam() == 4) {
        EXPECT_EQ(seen["TXXX|REPLAYGAIN 3 Ж|"], Texts{"-6.3 dB Ж"}); // untouched frames stay
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DescribedFrames, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// A tag that holds two frames of one description (which ID3 forbids) keeps
// one after a set: the first, with the new value. An empty value removes
// both.
TEST(DescribedFrames, SetLeavesOneFramePerDescription)
{
    TempDir dir;
    const std::string path = dir.file("twice.mp3");
    WriteFile(path, Concat({ID3v2Builder(3)
                                .frame("TXXX", UserTextBody(kLatin1, "dup", "first"))
                                .frame("TIT2", TextBody(kLatin1, "Title"))
                                .frame("TXXX", UserTextBody(kUtf16, "dup", "second"))
                                .frame("WXXX", UserUrlBody(kLatin1, "w", "http://a/"))
                                .frame("WXXX", UserUrlBody(kLatin1, "w", "http://b/"))
                                .padding(16)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.GetUserTextV2("dup"), "first");
    tag.SetUserTextV2("dup", "only");
    tag.SetUserURLV2("w", "");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json dump = MutagenListing(path);
    ASSERT_EQ(dump["frames"].size(), 2u);
    EXPECT_EQ(dump["frames"][0]["desc"], "dup");
    EXPECT_EQ(dump["frames"][0]["texts"], json::array({"only"}));
    EXPECT_EQ(dump["frames"][1]["id"], "TIT2");
    ID3Tag again;
    ASSERT_EQ(again.GetID3v2Tag(path), 2);
    EXPECT_EQ(again.GetUserTextV2("dup"), "only");
    EXPECT_EQ(again.GetUserURLV2("w"), "");
}

// A removal is pending until the update, and the record stays found; a
// value set after it, before the update, must be written, not lost.
TEST(DescribedFrames, SetAfterAPendingRemovalIsWritten)
{
    TempDir dir;
    const std::string path = dir.file("again.mp3");
    WriteFile(path, Concat({ID3v2Builder(4)
                                .frame("TXXX", UserTextBody(kLatin1, "gain", "-6 dB"))
                                .frame("WXXX", UserUrlBody(kLatin1, "w", "http://a/"))
                                .frame("TSOP", TextBody(kLatin1, "Sort"))
                                .frame("TIT2", TextBody(kLatin1, "Title"))
                                .frame("USLT", CommentBody(kLatin1, "eng", "", "old words")) // the layout of COMM
                                .padding(16)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.SetUserTextV2("gain", "");
    tag.SetUserTextV2("gain", "-7 dB");
    tag.SetUserURLV2("w", "");
    tag.SetUserURLV2("w", "http://b/");
    tag.SetFrameV2("TSOP", Value());
    tag.SetFrameV2("TSOP", Value("Sort again"));
    tag.SetFrameV2("TIT2", Value(""));
    tag.SetFrameV2("TIT2", Value("Title")); // the same value as the file's
    tag.SetLyricsV2("", "", "eng");
    tag.SetLyricsV2("new words", "", "eng");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    std::map<std::string, json> seen;
    const json dump = MutagenListing(path);
    for (const json& f : dump["frames"])
        seen[f["id"].get<std::string>()] = f;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen["TXXX"]["texts"], json::array({"-7 dB"}));
    EXPECT_EQ(seen["WXXX"]["url"], "http://b/");
    EXPECT_EQ(seen["TSOP"]["texts"], json::array({"Sort again"}));
    EXPECT_EQ(seen["TIT2"]["texts"], json::array({"Title"}));
    EXPECT_EQ(seen["USLT"]["texts"], json::array({"new words"}));
}

} // namespace
} // namespace kestrel::test
