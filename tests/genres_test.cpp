// The genres of a TCON text as the ID3v2 formats write them
// (kestrel::GenresOf), and the names that `kestrel show` and rename
// patterns give for them.
#include <gtest/gtest.h>

#include <kestrel/Genres.h>

#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

TEST(Genres, ReadsReferencesRefinementsEscapesAndSeveralStrings)
{
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, int>> genres; // name, number
    };
    using namespace std::string_literals;
    const std::vector<Case> cases = {
        {"(17)", {{"Rock", 17}}},
        {"17", {{"Rock", 17}}},
        {"0", {{"Blues", 0}}},
        {"(9)Metal", {{"Metal", 9}}},
        {"(4)Eurodisco", {{"Disco", 4}, {"Eurodisco", -1}}},
        {"(51)(39)", {{"Techno-Industrial", 51}, {"Noise", 39}}},
        {"(RX)(CR)", {{"Remix", -1}, {"Cover", -1}}},
        {"RX", {{"Remix", -1}}},
        {"((I can't name it)", {{"(I can't name it)", -1}}},
        {"(17)((live)", {{"Rock", 17}, {"(live)", -1}}},
        {"Synth Pop", {{"Synth Pop", -1}}},
        {"147", {{"Synth Pop", 147}}},
        // What the table lacks, and parentheses that are no reference, stay text.
        {"148", {{"148", -1}}},
        {"(300)", {{"(300)", -1}}},
        {"(17", {{"(17", -1}}},
        {"(-1)", {{"(-1)", -1}}},
        {"(17)(x)", {{"Rock", 17}, {"(x)", -1}}},
        {"", {}},
        {"17\0(9)Metal\0\0Jazz"s, {{"Rock", 17}, {"Metal", 9}, {"Jazz", -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<std::string, int>> got;
        for (const Genre& genre : GenresOf(c.text))
            got.emplace_back(genre.name, genre.number);
        EXPECT_EQ(got, c.genres);
        std::vector<std::string> names;
        for (const auto& [name, number] : c.genres)
            names.push_back(name);
        EXPECT_EQ(GenreNamesOf(c.text), names);
    }
}

// `show` gives each genre with its number where the table named it, and a
// rename pattern takes the first genre's name.
TEST(Genres, ShowAndRenameGiveTheNames)
{
    const TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({ID3v2Builder(3)
                                .frame("TIT2", TextBody(kLatin1, "Song"))
                                .frame("TCON", TextBody(kLatin1, "(9)Metal"))
                                .padding(16)
                                .build(),
                            UntaggedMp3()}));
    const ToolResult shown = RunTool({"show", file});
    EXPECT_NE(shown.out.find("  Genre  Metal (9)\n"), std::string::npos) << shown.out;
    const ToolResult renamed = RunTool({"rename", "-n", "-p", "%genre% - %title%", file});
    EXPECT_EQ(renamed.out, file + " -> " + dir.file("Metal - Song.mp3") + "\n");
}

} // namespace
} // namespace kestrel::test
