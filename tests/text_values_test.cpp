// The values of text frames one by one: ID3v2.4 lists, the joined texts of
// 2.3, and the display join, against what mutagen writes and reads.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;
using Values = std::vector<std::string>;

// mutagen writes lists into 2.4 and joins them with "/" into 2.3.
const char* const kListsFixture = R"(
import sys, mutagen.id3 as m
t = m.ID3()
t.add(m.TCOM(encoding=1, text=['Anna', 'Bert']))
t.add(m.TIT2(encoding=1, text=['AC/DC']))
t.add(m.TALB(encoding=1, text=['One', 'Two']))
t.add(m.TXXX(encoding=1, desc='k', text=['x', 'y']))
t.add(m.TIPL(encoding=1, people=[['producer', 'Ann'], ['mix', 'Bob']]))
t.save(sys.argv[1], v2_version=int(sys.argv[2]))
)";

const char* const kTexts = R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1], translate=False)
print(json.dumps({k: list(t[k].text) for k in ('TCOM', 'TIT2', 'TALB', 'TXXX:k', 'TPE1') if k in t}))
)";

TEST(TextValues, DisplayJoinAndSplit)
{
    EXPECT_EQ(DisplayJoin({"A", "B", "C"}), "A / B / C");
    EXPECT_EQ(DisplayJoin({"AC/DC"}), "AC/DC");
    EXPECT_EQ(DisplayJoin({}), "");
    EXPECT_EQ(SplitValues(std::string("A\0B\0", 4)), (Values{"A", "B", ""}));
    EXPECT_EQ(SplitValues(""), (Values{""}));
    EXPECT_TRUE(HasSlashSeparatedValues("TPE1"));
    EXPECT_TRUE(HasSlashSeparatedValues("TCM"));
    EXPECT_FALSE(HasSlashSeparatedValues("TIT2"));
}

TEST(TextValues, ReadsTheValuesMutagenWrote)
{
    TempDir dir;
    const struct Case {
        int version;
        const char* frame;
        const char* separator;
        Values values;
    } cases[] = {
        {4, "TCOM", "", {"Anna", "Bert"}},
        {4, "TIT2", "/", {"AC/DC"}}, // a 2.4 list is never split on a separator
        {4, "TIPL", "", {"producer", "Ann", "mix", "Bob"}},
        {4, "TPE1", "", {}},
        {3, "TCOM", "", {"Anna/Bert"}}, // 2.3 is split only when asked
        {3, "TCOM", "/", {"Anna", "Bert"}},
        {3, "TIT2", "", {"AC/DC"}},
        {3, "TIPL", "", {"producer", "Ann", "mix", "Bob"}}, // mutagen keeps TIPL in 2.3: pairs stay a list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.frame + " " + c.separator);
        const std::string path = MutagenTaggedFile(dir, kListsFixture, {std::to_string(c.version)});
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        EXPECT_EQ(tag.GetTextsV2(c.frame, c.separator), c.values);
    }
    const std::string path = MutagenTaggedFile(dir, kListsFixture, {"4"});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.GetUserTextsV2("k"), (Values{"x", "y"}));
    EXPECT_EQ(tag.GetFrameV2("TCOM"), Value(std::string("Anna\0Bert", 9))); // the joined value stays

    // The snapshot gives the display join beside the value.
    const FileSnapshot byName = ReadFileSnapshot(path, FileSnapshot::Frames::ByName);
    ASSERT_TRUE(byName.tag);
    const auto composer = std::find_if(byName.tag->named.begin(), byName.tag->named.end(),
                                       [](const FileSnapshot::NamedValue& v) { return v.name == "TCOM"; });
    ASSERT_NE(composer, byName.tag->named.end());
    EXPECT_EQ(composer->display, "Anna / Bert");
    EXPECT_EQ(composer->value, Value(std::string("Anna\0Bert", 9)));
}

TEST(TextValues, WritesListsIn24AndJoinedTextsIn23)
{
    TempDir dir;
    for (const int version : {4, 3}) {
        SCOPED_TRACE(version);
        const std::string path = MutagenTaggedFile(dir, kListsFixture, {std::to_string(version)});
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        ASSERT_EQ(tag.SetTextsV2("TPE1", {"AC/DC", "Bo"}), 0);
        ASSERT_EQ(tag.SetTextsV2("TALB", {"X", "Y"}, "; "), 0);
        ASSERT_EQ(tag.SetTextsV2("TIT2", {"Only"}), 0);
        ASSERT_EQ(tag.SetUserTextsV2("k", {"p", "q"}), 0);
        ASSERT_EQ(tag.SetTextsV2("TCOM", {}), 0); // no values: no frame
        // Refused, nothing set.
        EXPECT_EQ(tag.SetTextsV2("TPE2", {std::string("a\0b", 3)}), 5);
        EXPECT_EQ(tag.SetTextsV2("COMM", {"x"}), 5);
        EXPECT_EQ(tag.SetTextsV2("TPE2", {"a", "b"}, version == 3 ? "" : "/"), version == 3 ? 5 : 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
        const CommandResult r = RunPython(kTexts, {path});
        ASSERT_EQ(r.status, 0);
        const json texts = json::parse(r.output);
        if (version == 4) {
            EXPECT_EQ(texts["TPE1"], json::array({"AC/DC", "Bo"}));
            EXPECT_EQ(texts["TALB"], json::array({"X", "Y"}));
            EXPECT_EQ(texts["TXXX:k"], json::array({"p", "q"}));
        } else {
            // TPE1's values are joined with "/" by the format's rule, the
            // others with the client's separator.
            EXPECT_EQ(texts["TPE1"], json::array({"AC/DC/Bo"}));
            EXPECT_EQ(texts["TALB"], json::array({"X; Y"}));
            EXPECT_EQ(texts["TXXX:k"], json::array({"p/q"}));
        }
        EXPECT_EQ(texts["TIT2"], json::array({"Only"}));
        EXPECT_FALSE(texts.contains("TCOM"));
    }
}

} // namespace
} // namespace kestrel::test
