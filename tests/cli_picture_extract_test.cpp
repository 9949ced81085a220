// Where picture extract writes: folders made as mkdir -p makes them, names
// made by an output pattern, and no write through a link that another user
// could have planted.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

const Bytes kFront = FromText("front image bytes");
const Bytes kBack = FromText("back image bytes");

// A song with these text frames (UTF-8), a front cover (PNG) and a back
// cover (JPEG) described "Back".
std::string Song(const TempDir& dir, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& frames)
{
    ID3v2Builder tag(3);
    for (const auto& [id, text] : frames)
        tag.frame(id, TextBody(kUtf8, text));
    tag.frame("APIC", PictureBody(kLatin1, "image/png", 3, "", kFront))
        .frame("APIC", PictureBody(kLatin1, "image/jpeg", 4, "Back", kBack));
    return PutFile(dir, name, Concat({tag.padding(16).build(), UntaggedMp3()}));
}

// Songs of two albums whose covers would take one name in one folder go
// by the pattern to folders of their own, which the run makes below the
// folder given; the dry run tells the same names and makes nothing; a song that lacks a field of the
// pattern is reported and gives no image.
TEST(CliPictureExtract, AnOutputPatternNamesTheImagesAndMakesTheirFolders)
{
    const TempDir dir;
    const std::string one = Song(dir, "in/1/song.mp3", {{"TPE1", "Band"}, {"TALB", "One/Two"}});
    const std::string two = Song(dir, "in/2/song.mp3", {{"TPE1", "Band"}, {"TALB", "Three"}});
    const std::string bare = Song(dir, "in/3/song.mp3", {{"TIT2", "Alone"}});
    const std::string covers = dir.file("covers");
    fs::create_directories(covers);
    const std::string pattern = covers + "/%artist%/%album%/%position% %description:?% %type%.%ext%";
    const std::vector<std::string> args = {"picture", "extract", "--all", one, two, bare, "-o", pattern};
    const std::string told = one + ": picture 1 -> " + covers + "/Band/One_Two/1 front-cover.png\n" + one +
                             ": picture 2 -> " + covers + "/Band/One_Two/2 Back back-cover.jpg\n" + two +
                             ": picture 1 -> " + covers + "/Band/Three/1 front-cover.png\n" + two + ": picture 2 -> " +
                             covers + "/Band/Three/2 Back back-cover.jpg\n";
    const std::string refusal = "kestrel: " + bare + ": nothing extracted: no artist, album\n";

    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin() + 2, "-n");
    const ToolResult dry = RunTool(dryArgs);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out, told);
    EXPECT_EQ(dry.err, refusal + "3 files: 2 read, 0 changed, 1 failed\n");
    EXPECT_TRUE(fs::is_empty(covers));

    const ToolResult run = RunTool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, refusal + "3 files: 2 read, 0 changed, 1 failed\n");
    for (const char* album : {"One_Two", "Three"}) {
        EXPECT_TRUE(ReadFile(covers + "/Band/" + album + "/1 front-cover.png") == kFront) << album;
        EXPECT_TRUE(ReadFile(covers + "/Band/" + album + "/2 Back back-cover.jpg") == kBack) << album;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(covers))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 4u);

    for (const char* bad : {"covers/%nothing%.jpg", "covers/%type", "covers/%position:x%"})
        EXPECT_EQ(RunTool({"picture", "extract", "-n", "--all", one, "-o", bad}).status, 2) << bad;
}

// The folder that -o names must be there: one line says that it is not,
// whatever the number of pictures, and nothing is made; the folders that
// the fields of a pattern name are made as mkdir -p makes them.
TEST(CliPictureExtract, SaysOnceThatTheFolderIsMissingAndMakesThoseOfAPattern)
{
    const TempDir dir;
    const std::string one = Song(dir, "one.mp3", {{"TALB", "LP"}});
    const std::string two = Song(dir, "two.mp3", {{"TALB", "LP"}});
    WriteFile(dir.file("plain"), FromText("a file"));
    for (const std::string& output : {dir.file("a/b/"), dir.file("a/b/%album%/%position%.%ext%"), dir.file("plain/")}) {
        for (const char* flag : {"-n", "-q"}) {
            SCOPED_TRACE(output + " " + flag);
            const ToolResult r = RunTool({"picture", "extract", flag, "--all", one, two, "-o", output});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(OutputLines(r.err).size(), 1u) << r.err;
            const std::string folder = output.substr(0, output.find('%'));
            EXPECT_NE(r.err.find(": not written (error "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("the folder " + folder + " is not there"), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir.file("a")));
    EXPECT_TRUE(ReadFile(dir.file("plain")) == FromText("a file"));

    fs::create_directories(dir.file("a"));
    const std::string pattern = dir.file("a/%album%/deep/%position%.%ext%");
    const ToolResult dry = RunTool({"picture", "extract", "-n", "--all", one, "-o", pattern});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_FALSE(fs::exists(dir.file("a/LP")));
    const ToolResult run = RunTool({"picture", "extract", "-q", "--all", one, "-o", pattern});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(dir.file("a/LP/deep/1.png")) == kFront);
    EXPECT_TRUE(ReadFile(dir.file("a/LP/deep/2.jpg")) == kBack);
}

// A link that another user put into a folder that others can write, as
// the image's name or as a folder on its way, is not written through: the
// image is refused with error 70 naming the link, by the dry run too, and
// the file it points to stays as it was.
TEST(CliPictureExtract, WritesThroughNoLinkAnotherUserCouldHavePlanted)
{
    constexpr uid_t kNobody = 65534;
    const TempDir dir;
    const std::string song = Song(dir, "song.mp3", {});
    const std::string victim = dir.file("victim");
    WriteFile(victim, FromText("keep"));
    fs::create_directories(dir.file("private"));
    const std::string shared = dir.file("shared");
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const auto plant = [&](const std::string& target, const std::string& link) {
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), kNobody, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    };
    plant(victim, shared + "/song-1.png");
    plant(dir.file("private"), shared + "/sub");
    for (const std::string& output : {shared + "/", shared + "/sub/x.png"}) {
        for (const char* flag : {"-n", "--force"}) {
            SCOPED_TRACE(output + " " + flag);
            const ToolResult r = RunTool({"picture", "extract", flag, song, "-o", output});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("not written (error 70)"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(output == shared + "/" ? shared + "/song-1.png" : shared + "/sub"), std::string::npos)
                << r.err;
        }
    }
    EXPECT_TRUE(ReadFile(victim) == FromText("keep"));
    EXPECT_TRUE(fs::is_empty(dir.file("private")));

    // A link of the caller's own is followed, as cp follows it.
    const std::string own = dir.file("own.png");
    fs::create_symlink(victim, own);
    EXPECT_EQ(RunTool({"picture", "extract", "-q", "--force", song, "-o", own}).status, 0);
    EXPECT_TRUE(ReadFile(victim) == kFront);
}

} // namespace
} // namespace kestrel::test
