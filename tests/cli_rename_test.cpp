// The names that the tool's rename makes from tags: each file by its own
// fields only, patterns with fallbacks and optional fields, and the
// characters that never reach a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// A song with an ID3v2.4 tag of these text frames (UTF-8) before its audio.
Bytes SongWithFrames(const std::vector<std::pair<std::string, std::string>>& frames)
{
    return Concat({TextFramesTag(4, frames), UntaggedMp3()});
}

// A file without tags, or with an ID3v2 tag only, takes nothing of the
// trailer or the tag of a file that came before it, whatever the workers:
// it is left and reported, and no name "-.mp3" is made.
TEST(CliRename, EachFileIsNamedByItsOwnFieldsOnly)
{
    for (const char* jobs : {"1", "4"}) {
        const TempDir dir;
        const std::string tagged =
            PutFile(dir, "tagged.mp3", TrailerBuilder().artist("Trail").title("One").appendTo(UntaggedMp3()));
        const std::string bare1 = PutFile(dir, "bare1.mp3", UntaggedMp3());
        const std::string v2only = PutFile(dir, "v2only.mp3", SongWithFrames({{"TIT2", "Two"}}));
        const std::string bare2 = PutFile(dir, "bare2.mp3", UntaggedMp3());
        for (const bool dryRun : {true, false}) {
            std::vector<std::string> args = {"rename", "-j",  jobs,   "-p", "%artist% - %title%",
                                             tagged,   bare1, v2only, bare2};
            if (dryRun)
                args.insert(args.begin() + 1, "-n");
            const ToolResult run = RunTool(args);
            EXPECT_EQ(run.status, 1) << jobs;
            EXPECT_EQ(run.out, tagged + " -> " + dir.file("Trail - One.mp3") + "\n") << jobs;
            for (const auto& [file, missing] :
                 {std::pair{bare1, "artist, title"}, std::pair{v2only, "artist"}, std::pair{bare2, "artist, title"}})
                EXPECT_NE(run.err.find("kestrel: " + file + ": not renamed: no " + missing + "\n"), std::string::npos)
                    << run.err;
        }
        for (const std::string& stays : {bare1, v2only, bare2})
            EXPECT_TRUE(fs::exists(stays)) << stays;
        EXPECT_TRUE(fs::exists(dir.file("Trail - One.mp3")));
        EXPECT_FALSE(fs::exists(dir.file("-.mp3")));
        EXPECT_FALSE(fs::exists(dir.file(" - Two.mp3")));
    }
}

// A refusal that starts with the new name keeps the name as it is spelt
// (the system's "Permission denied" alone is written in lower case).
TEST(CliRename, ARefusalKeepsTheNameAsItIsSpelt)
{
    const TempDir dir;
    PutFile(dir, "a.mp3", SongWithFrames({{"TIT2", "Song"}}));
    PutFile(dir, "b.mp3", SongWithFrames({{"TIT2", "Song"}}));
    const CommandResult r = RunCommand("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(KESTREL_TOOL_PATH) +
                                       " rename -n -q -p %title% a.mp3 b.mp3 2>&1");
    EXPECT_EQ(r.output,
              "a.mp3 -> Song.mp3\nkestrel: b.mp3: not renamed (error 75): Song.mp3: a.mp3 goes to that name\n");
}

// Alternatives take the first field that is not empty; an optional field
// that is empty takes the text after it, up to the next field, with it but
// never a folder's slash; a field empty in every alternative leaves the
// file and says which.
TEST(CliRename, PatternsWithFallbacksAndOptionalFields)
{
    const std::vector<std::pair<std::string, std::string>> full = {{"TPE1", "Art"},  {"TPE2", "Band"}, {"TIT2", "Song"},
                                                                   {"TRCK", "7/12"}, {"TPOS", "2/2"},  {"TALB", "LP"}};
    const std::vector<std::pair<std::string, std::string>> bare = {{"TPE1", "Art"}, {"TIT2", "Song"}, {"TRCK", "7"}};
    struct Case {
        const std::vector<std::pair<std::string, std::string>>* frames;
        std::string pattern;
        std::string name; // relative to the folder, or empty when not renamed
        std::string missing;
    };
    const std::vector<Case> cases = {
        {&full, "%albumartist|artist%/%disc:?%-%track:02% %title%", "Band/2-07 Song.mp3", ""},
        {&bare, "%albumartist|artist%/%disc:?%-%track:02% %title%", "Art/07 Song.mp3", ""},
        {&full, "%disc:02?%.%track:03%", "02.007.mp3", ""},
        {&bare, "%disc:?% (disc)/%title%", "Song.mp3", ""},
        {&bare, "%album:?%/%title%", "Song.mp3", ""},
        {&bare, "%artist% - %album:?% - %title%", "Art - Song.mp3", ""},
        {&bare, "%albumartist|composer% - %title%", "", "albumartist|composer"},
        {&bare, "%album%/%disc%-%title%", "", "album, disc"},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string song = PutFile(dir, "in/song.mp3", SongWithFrames(*c.frames));
        const ToolResult run = RunTool({"rename", "-q", "-p", c.pattern, "--to", dir.file("out"), song});
        if (c.name.empty()) {
            EXPECT_EQ(run.status, 1) << c.pattern;
            EXPECT_EQ(run.err, "kestrel: " + song + ": not renamed: no " + c.missing + "\n") << c.pattern;
            EXPECT_TRUE(fs::exists(song)) << c.pattern;
        } else {
            EXPECT_EQ(run.status, 0) << c.pattern << run.err;
            EXPECT_TRUE(fs::exists(dir.file("out/" + c.name))) << c.pattern << ": " << run.out;
        }
    }
    for (const char* bad : {"%disc:x%", "%disc:?0%", "%disc|nothing%", "%|title%", "%track:123%"}) {
        const ToolResult run = RunTool({"rename", "-n", "-p", bad, "x.mp3"});
        EXPECT_EQ(run.status, 2) << bad;
    }
}

// Control characters of C0 and C1 (U+0080..U+009F, which Latin-1 text
// from another code page brings), what FAT and NTFS refuse and slashes of
// the text become "_"; a field of dots makes no folder "..".
TEST(CliRename, CharactersThatNamesMayNotHoldBecomeUnderscores)
{
    const TempDir dir;
    const std::string song = PutFile(dir, "in/song.mp3",
                                     SongWithFrames({{"TPE1", ".."},
                                                     {"TALB", "a/../b"},
                                                     {"TIT2", "x\x01y\x7F"
                                                              "z\xC2\x85w\xC2\x9F"
                                                              "v\xC2\xA0u:*?\"<>|\\"}}));
    const ToolResult run = RunTool({"rename", "-q", "-p", "%artist%/%album%/%title%", "--to", dir.file("out"), song});
    EXPECT_EQ(run.status, 0) << run.err;
    // U+00A0 is no control character and stays.
    const std::string expected = dir.file("out/_/a_.._b/x_y_z_w_v\xC2\xA0u________.mp3");
    EXPECT_TRUE(fs::exists(expected)) << run.out;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    // A device name of Windows, which SMB shares and NTFS refuse.
    const std::string device = PutFile(dir, "in/device.mp3", SongWithFrames({{"TPE1", "Con"}, {"TIT2", "nul"}}));
    const ToolResult named = RunTool({"rename", "-q", "-p", "%artist%/%title%", "--to", dir.file("out"), device});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(fs::exists(dir.file("out/_Con/_nul.mp3")));
}

} // namespace
} // namespace kestrel::test
