// The shortcuts of set: -b (TPE2), -d (TPOS), --compilation (TCMP), -N (the
// total beside each file's own track number) and --auto-number (tracks
// 1..n by folder), written as mutagen reads them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/TrailerBuilder.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

Bytes WithTrack(const std::string& track)
{
    return Concat({ID3v2Builder(3).frame("TRCK", TextBody(kLatin1, track)).padding(16).build(), UntaggedMp3()});
}

std::string V2Text(const std::string& file, const char* frame)
{
    return MutagenTags({file})[file]["v2"].value(frame, "");
}

TEST(CliShortcuts, AlbumArtistDiscAndCompilation)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", UntaggedMp3());
    ASSERT_EQ(RunTool({"set", "-q", "-b", "Band", "-d", "1/2", "--compilation", file}).status, 0);
    EXPECT_EQ(V2Text(file, "TPE2"), "Band");
    EXPECT_EQ(V2Text(file, "TPOS"), "1/2");
    EXPECT_EQ(V2Text(file, "TCMP"), "1");
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"set", "-d", "one", file},
             {"set", "--v1", "-b", "Band", file},
             {"set", "-N", "12", "-T", "3", file},
             {"set", "--auto-number", "-T", "3", file},
             {"set", "-N", "x", file},
         })
        EXPECT_EQ(RunTool(bad).status, 2) << bad[1];
}

// --play-count writes PCNT; its dry run shows the change the run makes.
TEST(CliShortcuts, PlayCount)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", UntaggedMp3());
    const ToolResult dry = RunTool({"set", "-n", "-q", "--play-count", "42", file});
    EXPECT_EQ(dry.out, file + "\n  PCNT: (none) -> 42\n");
    EXPECT_TRUE(ReadFile(file) == UntaggedMp3());
    ASSERT_EQ(RunTool({"set", "-q", "--play-count", "42", file}).status, 0);
    const CommandResult count =
        RunPython("import sys\nfrom mutagen.id3 import ID3\nprint(ID3(sys.argv[1])['PCNT'].count)", {file});
    EXPECT_EQ(count.output, "42\n");
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"set", "--play-count", "-1", file},
             {"set", "--play-count", "many", file},
             {"set", "--v1", "--play-count", "3", file},
         })
        EXPECT_EQ(RunTool(bad).status, 2) << bad[2];
}

// -N keeps each file's own number, from the frame or else the trailer, and
// leaves a file without one as it is.
TEST(CliShortcuts, TrackTotalKeepsEachFilesNumber)
{
    const TempDir dir;
    const std::string plain = PutFile(dir, "plain.mp3", WithTrack("3"));
    const std::string total = PutFile(dir, "total.mp3", WithTrack("5/10"));
    const std::string trailer =
        PutFile(dir, "trailer.mp3", TrailerBuilder().title("T").track(4).appendTo(UntaggedMp3()));
    const std::string none = PutFile(dir, "none.mp3", UntaggedMp3());
    const ToolResult dry = RunTool({"set", "-n", "-N", "12", plain, total, trailer, none});
    EXPECT_EQ(dry.out, plain + "\n  TRCK: \"3\" -> \"3/12\"\n" + total + "\n  TRCK: \"5/10\" -> \"5/12\"\n" + trailer +
                           "\n  TRCK: (none) -> \"4/12\"\n");
    ASSERT_EQ(RunTool({"set", "-q", "-N", "12", plain, total, trailer, none}).status, 0);
    EXPECT_EQ(V2Text(plain, "TRCK"), "3/12");
    EXPECT_EQ(V2Text(total, "TRCK"), "5/12");
    EXPECT_EQ(V2Text(trailer, "TRCK"), "4/12");
    EXPECT_TRUE(ReadFile(none) == UntaggedMp3());
}

// --auto-number numbers the files of each folder in the batch's order (name
// order with -r), with the folder's count as total, the trailer's track too
// where there is one; the dry run tells the same.
TEST(CliShortcuts, AutoNumberCountsTheFilesOfEachFolder)
{
    const TempDir dir;
    const std::string a = PutFile(dir, "one/a.mp3", WithTrack("9"));
    const std::string b = PutFile(dir, "one/b.mp3", TrailerBuilder().title("B").track(7).appendTo(UntaggedMp3()));
    const std::string c = PutFile(dir, "one/c.mp3", UntaggedMp3());
    const std::string d = PutFile(dir, "two/d.mp3", UntaggedMp3());
    const ToolResult dry = RunTool({"set", "-n", "-q", "--auto-number", "-r", dir.path()});
    EXPECT_EQ(dry.out, a + "\n  TRCK: \"9\" -> \"1/3\"\n" + b + "\n  ID3v1 track: 7 -> 2\n  TRCK: (none) -> \"2/3\"\n" +
                           c + "\n  TRCK: (none) -> \"3/3\"\n" + d + "\n  TRCK: (none) -> \"1/1\"\n");
    ASSERT_EQ(RunTool({"set", "-q", "--auto-number", "-r", dir.path()}).status, 0);
    EXPECT_EQ(V2Text(a, "TRCK"), "1/3");
    EXPECT_EQ(V2Text(b, "TRCK"), "2/3");
    EXPECT_EQ(MutagenTags({b})[b]["v1"].value("TRCK", ""), "2");
    EXPECT_EQ(V2Text(c, "TRCK"), "3/3");
    EXPECT_EQ(V2Text(d, "TRCK"), "1/1");
}

} // namespace
} // namespace kestrel::test
