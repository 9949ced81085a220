// Frames that the catalogue lacks, reached by GetFrameV2 and SetFrameV2
// through their own ids: the text frames new in ID3v2.4 and the common
// extensions, in 2.3 tags (where they are written as they are, as mutagen
// and iTunes do) and in 2.4 tags.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

using namespace std::string_literals;

struct OwnIdFrame {
    const char* id;
    std::string text; // strings joined by NUL characters
};

// One text per frame, each of ISO-8859-1; the pairs of TIPL and TMCL as strings.
const OwnIdFrame kFrames[] = {
    {"TSOP", "Beatles, The"},
    {"TSOA", "White Album, The"},
    {"TSOT", "Ob-La-Di"},
    {"TSO2", "Various"},
    {"TSOC", "Lennon, John"},
    {"TCMP", "1"},
    {"GRP1", "Grouping Ä"},
    {"MVNM", "Allegro"},
    {"MVIN", "1/4"},
    {"TMOO", "Calm ö"},
    {"TDRL", "2001-02-03"},
    {"TDOR", "1968"},
    {"TIPL", "producer\0George Martin"s},
    {"TMCL", "guitar\0George"s},
    {"TSST", "Disc one"},
    {"TDEN", "2020-01-01T10:00:00"},
    {"TDTG", "2024-05-06T07:08:09"},
    {"TPRO", "2001 Apple"},
    {"TDRC", "1968-11-22"},
};

// mutagen writes each frame in the encoding given (a time stamp frame
// takes its text as a time stamp, TIPL and TMCL their pairs).
const char* const kWriteFrames = R"(
import sys, json, mutagen.id3 as m
path, v, encoding = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
t = m.ID3()
for id, text in json.loads(sys.argv[4]):
    strings = text.split('\0')
    cls = getattr(m, id)
    if id in ('TIPL', 'TMCL'):
        t.add(cls(encoding=encoding, people=[strings]))
    else:
        t.add(cls(encoding=encoding, text=strings))
t.save(path, v2_version=v)
)";

struct Flavour {
    int version;
    int encoding;
};

class OwnIdFrames : public ::testing::TestWithParam<Flavour> {
protected:
    std::string MutagenFile()
    {
        json frames = json::array();
        for (const OwnIdFrame& f : kFrames)
            frames.push_back({f.id, f.text});
        return MutagenTaggedFile(
            dir, kWriteFrames,
            {std::to_string(GetParam().version), std::to_string(GetParam().encoding), frames.dump()});
    }
    TempDir dir;
};

TEST_P(OwnIdFrames, GetFrameV2ReadsThemByTheirIds)
{
    const std::string path = MutagenFile();
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    for (const OwnIdFrame& f : kFrames) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(tag.GetFrameV2(f.id), Value(f.text));
        std::string lower = f.id;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(c));
        EXPECT_EQ(tag.GetFrameV2(" " + lower + " "), Value(f.text));
    }
    // The year of a 2.4 tag is its recording time: TYER and TDRC reach the same frame.
    if (GetParam().version == 4) {
        EXPECT_EQ(tag.GetFrameV2("TYER"), Value("1968-11-22"));
    } else {
        EXPECT_EQ(tag.GetFrameV2("TYER"), Value());
    }
}

TEST_P(OwnIdFrames, SetFrameV2WritesWhatMutagenReads)
{
    const std::string path = MutagenFile();
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.SetFrameV2("TSOP", Value("Sorted Ж")), 0);
    EXPECT_EQ(tag.SetFrameV2("tmoo", Value("")), 0);
    EXPECT_EQ(tag.SetFrameV2("TIPL", Value(std::string("mix\0Ann", 7))), 0);
    EXPECT_EQ(tag.SetFrameV2("TCMP", Value(1)), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    // A client that did not read the tag reaches the same frames.
    ID3Tag fresh;
    fresh.SetFrameV2("TSOC", Value("Other, Composer"));
    fresh.SetFrameV2("TKWD", Value("new keywords"));
    fresh.SetFrameV2("WFED", Value("http://feed.example/rss"));
    ASSERT_EQ(fresh.UpdateID3v2Tag(path), 0);

    const json dump = MutagenListing(path);
    EXPECT_EQ(dump["version"], GetParam().version);
    std::map<std::string, std::vector<std::vector<std::string>>> seen;
    for (const json& f : dump["frames"])
        if (f.contains("texts"))
            seen[f["id"]].push_back(f["texts"]);
    using Texts = std::vector<std::vector<std::string>>;
    EXPECT_EQ(seen["TSOP"], Texts{{"Sorted Ж"}});
    EXPECT_EQ(seen.count("TMOO"), 0u);
    EXPECT_EQ(seen["TIPL"], (Texts{{"mix", "Ann"}}));
    EXPECT_EQ(seen["TCMP"], Texts{{"1"}});
    EXPECT_EQ(seen["TSOC"], Texts{{"Other, Composer"}});
    EXPECT_EQ(seen["TKWD"], Texts{{"new keywords"}});
    ASSERT_EQ(dump["frames"].back()["id"], "WFED");
    EXPECT_EQ(dump["frames"].back()["url"], "http://feed.example/rss");
    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    EXPECT_EQ(back.GetFrameV2("wfed"), Value("http://feed.example/rss"));
    EXPECT_EQ(seen["TDRC"], Texts{{"1968-11-22"}}); // TDRC in a 2.3 tag stays TDRC
    EXPECT_EQ(seen["GRP1"], Texts{{"Grouping Ä"}});
}

INSTANTIATE_TEST_SUITE_P(Flavours, OwnIdFrames,
                         ::testing::Values(Flavour{3, 0}, Flavour{3, 1}, Flavour{4, 0}, Flavour{4, 1}, Flavour{4, 2},
                                           Flavour{4, 3}),
                         [](const auto& info) {
                             return "v2" + std::to_string(info.param.version) + "_encoding" +
                                    std::to_string(info.param.encoding);
                         });

// A name that is no frame id keeps the catalogue's answer: identifier 0,
// found by no frame, and a record that no update writes.
TEST(OwnIdFrames, NamesThatAreNoFrameIdStayUnknown)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({ID3v2Builder(3)
                                .frame("TXYZ", TextBody(kLatin1, "odd frame"))
                                .frame("TIT2", TextBody(kLatin1, "Title"))
                                .padding(16)
                                .build(),
                            AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.GetFrameV2("TXYZ"), Value());
    EXPECT_EQ(tag.GetFrameV2("0"), Value());
    EXPECT_EQ(tag.SetFrameV2("ZZZZ", Value("x")), 0);
    EXPECT_EQ(tag.SetFrameV2("TXYZ", Value("y")), 0); // the record of identifier 0 that ZZZZ made
    EXPECT_EQ(tag.GetFrameV2("0"), Value("y"));
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    const auto listing = back.FramesV2();
    ASSERT_EQ(listing->Count(), 2);
    EXPECT_EQ(listing->Item(Value(1))->ID(), "TXYZ");
    EXPECT_EQ(listing->Item(Value(1))->Text(), "odd frame");
    EXPECT_EQ(listing->Item(Value(2))->ID(), "TIT2");
}

} // namespace
} // namespace kestrel::test
