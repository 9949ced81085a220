// The picture type of attached pictures and the language of comments:
// read from what mutagen writes, kept on every write, set by clients and
// read back by mutagen.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Pictures of every type 0 to 20, comments in several languages, one of
// them three zero bytes as some writers leave it; every encoding.
const char* const kPicturesAndComments = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
encodings = [0, 1, 2, 3] if v == 4 else [0, 1]
t = m.ID3()
for type in range(21):
    t.add(m.APIC(encoding=encodings[type % len(encodings)], mime='image/png', type=type, desc='pic %d' % type, data=bytes([type]) * 8))
for i, lang in enumerate(['eng', 'deu', 'fra', 'jpn', 'XXX', '\0\0\0']):
    t.add(m.COMM(encoding=encodings[i % len(encodings)], lang=lang, desc='c%d' % i, text=['comment %d' % i]))
t.save(path, v2_version=v)
)";

const char* const kLanguages[] = {"eng", "deu", "fra", "jpn", "XXX", ""};

class PictureTypeAndLanguage : public ::testing::TestWithParam<int> {
protected:
    std::string MutagenFile() { return MutagenTaggedFile(dir, kPicturesAndComments, {std::to_string(GetParam())}); }
    std::map<std::string, json> ByDescription(const std::string& path)
    {
        std::map<std::string, json> frames;
        const json dump = MutagenListing(path);
        for (const json& f : dump["frames"])
            frames[f["id"].get<std::string>() + " " + f["desc"].get<std::string>()] = f;
        return frames;
    }
    TempDir dir;
};

TEST_P(PictureTypeAndLanguage, ReadsWhatMutagenWrote)
{
    const std::string path = MutagenFile();
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // mutagen orders the frames by its own rules: the descriptions tell them apart.
    ASSERT_EQ(tag.PicturesV2()->Count(), 21);
    for (const auto& picture : *tag.PicturesV2())
        EXPECT_EQ("pic " + std::to_string(picture->PictureType()), picture->Description());
    ASSERT_EQ(tag.CommentsV2()->Count(), 6);
    for (const auto& comment : *tag.CommentsV2())
        EXPECT_EQ(comment->Language(), kLanguages[comment->Description()[1] - '0']) << comment->Description();
}

// Untouched and changed items keep their type and language; set ones take
// the new; new ones take what Add was given, else type 0 and language XXX.
TEST_P(PictureTypeAndLanguage, WritesWhatMutagenReads)
{
    const std::string path = MutagenFile();
    const std::string cover = dir.file("cover.png");
    MakeImage(cover);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto picture = [&](const std::string& description) {
        for (const auto& p : *tag.PicturesV2())
            if (p->Description() == description)
                return p;
        throw std::runtime_error("no picture " + description);
    };
    const auto comment = [&](const std::string& description) {
        for (const auto& c : *tag.CommentsV2())
            if (c->Description() == description)
                return c;
        throw std::runtime_error("no comment " + description);
    };
    picture("pic 3")->PictureType(18);
    picture("pic 4")->Description("pic 4 changed");
    ASSERT_NE(picture("pic 5")->Change(cover), nullptr);
    EXPECT_EQ(tag.PicturesV2()->Add(cover, "front", 3)->PictureType(), 3);
    EXPECT_EQ(tag.PicturesV2()->Add(cover, "plain")->PictureType(), 0);
    comment("c0")->Language("ita");
    comment("c1")->Comment("changed text");
    EXPECT_EQ(tag.CommentsV2()->Add("new", "with", "spa"), "new");
    tag.CommentsV2()->Add("new", "without");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    std::map<std::string, json> seen = ByDescription(path);
    for (int type = 0; type < 21; ++type) {
        const std::string key = type == 4 ? "APIC pic 4 changed" : "APIC pic " + std::to_string(type);
        ASSERT_EQ(seen.count(key), 1u) << key;
        EXPECT_EQ(seen[key]["type"], type == 3 ? 18 : type) << key;
    }
    EXPECT_EQ(seen["APIC front"]["type"], 3);
    EXPECT_EQ(seen["APIC plain"]["type"], 0);
    EXPECT_EQ(seen["COMM c0"]["lang"], "ita");
    EXPECT_EQ(seen["COMM c1"]["lang"], "deu");
    EXPECT_EQ(seen["COMM c1"]["texts"], json::array({"changed text"}));
    EXPECT_EQ(seen["COMM c5"]["lang"], std::string(3, '\0')); // a loaded comment keeps even that
    EXPECT_EQ(seen["COMM with"]["lang"], "spa");
    EXPECT_EQ(seen["COMM without"]["lang"], "XXX");

    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    for (const auto& p : *back.PicturesV2()) {
        if (p->Description() == "pic 3") {
            EXPECT_EQ(p->PictureType(), 18);
        }
    }
    for (const auto& c : *back.CommentsV2()) {
        if (c->Description() == "c0") {
            EXPECT_EQ(c->Language(), "ita");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, PictureTypeAndLanguage, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// A set of a type or language marks the item changed; the copy of a
// collection keeps both.
TEST(PictureTypeAndLanguage, LetsMarkChangedAndCopiesKeepThem)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({ID3v2Builder(3)
                                .frame("APIC", PictureBody(kLatin1, "image/png", 3, "front", {1, 2}))
                                .frame("COMM", CommentBody(kLatin1, "deu", "d", "Text"))
                                .padding(16)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const Bytes before = ReadFile(path);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(ReadFile(path), before); // nothing set: nothing written

    ID3Tag other;
    other.PicturesV2(tag.PicturesV2());
    other.CommentsV2(tag.CommentsV2());
    EXPECT_EQ(other.PicturesV2()->Item(Value(1))->PictureType(), 3);
    EXPECT_EQ(other.CommentsV2()->Item(Value(1))->Language(), "deu");

    tag.PicturesV2()->Item(Value(1))->PictureType(3); // the same type still marks it changed
    tag.CommentsV2()->Item(Value(1))->Language("eng");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json frames = MutagenListing(path)["frames"];
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]["type"], 3);
    EXPECT_EQ(frames[1]["lang"], "eng");
}

} // namespace
} // namespace kestrel::test
