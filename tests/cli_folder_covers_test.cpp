// The covers of album folders: picture add --from-folder takes each song's
// cover from its folder, picture extract --to-folder writes one beside the
// songs; neither reads nor writes anything that another user planted there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// An image that ffmpeg makes, of the format of `format` (png, jpg), under
// any name.
Bytes Image(const TempDir& dir, const std::string& name, const std::string& format, const std::string& colour)
{
    const std::string made = dir.file("made." + format);
    MakeImage(made, 4, 4, colour);
    const Bytes bytes = ReadFile(made);
    fs::remove(made);
    if (!name.empty())
        PutFile(dir, name, bytes);
    return bytes;
}

// A song whose tag holds these pictures (MIME type, picture type,
// description, data).
struct Picture {
    std::string mime;
    std::uint8_t type;
    std::string description;
    Bytes data;
};
std::string Song(const TempDir& dir, const std::string& name, const std::vector<Picture>& pictures = {})
{
    ID3v2Builder tag(3);
    tag.frame("TIT2", TextBody(kUtf8, "Song"));
    for (const Picture& p : pictures)
        tag.frame("APIC", PictureBody(kLatin1, p.mime, p.type, p.description, p.data));
    return PutFile(dir, name, Concat({tag.padding(16).build(), UntaggedMp3()}));
}

// The pictures as mutagen reads them: [mime, description, hex data].
nlohmann::json Pictures(const std::string& song)
{
    return MutagenTags({song})[song]["pictures"];
}

// Runs a shell command as the user nobody.
int AsNobody(const std::string& command)
{
    return RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " + ShellQuote(command)).status;
}

// Root works on songs in folders that the user nobody can write too
// (0777), whose files nobody plants under setpriv.
class PlantedCovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, whom the other user's link would turn";
        if (RunCommand("setpriv --reuid=65534 true").status != 0)
            GTEST_SKIP() << "setpriv cannot run here";
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    }

    const TempDir dir;
};

// Which file of the folder a song takes: the first of the names in their
// order, letter case ignored, "front.*" the first such file by name; a
// folder of a cover's name is passed over; --names gives other names.
TEST(CliFolderCovers, AddTakesTheFirstOfTheNamesThatItsFolderHolds)
{
    struct Case {
        const char* name;
        std::vector<std::string> files; // the first one made red, the others blue
        std::vector<std::string> names; // --names, comma-joined; none: the default
        std::string taken;              // the file whose bytes the song takes; empty: none
    };
    const std::vector<Case> cases = {
        {"order of the names", {"cover.jpg", "Folder.JPG", "front.jpg"}, {}, "cover.jpg"},
        {"letter case", {"FOLDER.jpg", "back.jpg"}, {}, "FOLDER.jpg"},
        {"any extension", {"front.png", "Front.jpeg"}, {}, "Front.jpeg"},
        {"other names", {"art.png", "cover.jpg"}, {"art.png"}, "art.png"},
        {"none", {"back.jpg", "cover.jpg.txt"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string song = Song(dir, "album/song.mp3");
        Bytes taken;
        for (const std::string& file : c.files) {
            const std::string format = file.find(".png") != std::string::npos ? "png" : "jpg";
            const Bytes bytes = Image(dir, "album/" + file, format, &file == &c.files.front() ? "red" : "blue");
            if (file == c.taken)
                taken = bytes;
        }
        fs::create_directories(dir.file("album/cover.jpg.d"));
        EXPECT_EQ(RunTool({"picture", "add", "--from-folder", song, dir.file("album/" + c.files.front())}).status, 2);
        std::vector<std::string> args = {"picture", "add", "-q", "--from-folder", song};
        if (!c.names.empty())
            args.insert(args.end(), {"--names", c.names.front()});
        const ToolResult r = RunTool(args);
        if (c.taken.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "kestrel: " + song + ": not changed (error 53): no cover.jpg, folder.jpg, front.* in " +
                                 dir.file("album") + "\n");
            EXPECT_EQ(Pictures(song), nlohmann::json::array());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json pictures = Pictures(song);
        ASSERT_EQ(pictures.size(), 1u) << pictures.dump();
        EXPECT_EQ(pictures[0][2], Hex(taken));
    }
}

// A song with a front cover keeps it and says so, unless --replace; a
// picture of another type with the description the cover would take is
// not dropped for it: the song is reported and left; each folder's songs
// take their own folder's cover; a dry run writes nothing.
TEST(CliFolderCovers, AddKeepsAFrontCoverUnlessReplacedAndEachFolderGivesItsOwn)
{
    const TempDir dir;
    const Bytes red = Image(dir, "one/cover.jpg", "jpg", "red");
    const Bytes blue = Image(dir, "two/folder.jpg", "jpg", "blue");
    const Bytes old = FromText("old front");
    const std::string covered = Song(dir, "one/covered.mp3", {{"image/png", 3, "", old}});
    const std::string backed = Song(dir, "one/backed.mp3", {{"image/png", 4, "", old}});
    const std::string bare = Song(dir, "two/bare.mp3");
    const std::vector<Bytes> before = {ReadFile(covered), ReadFile(backed), ReadFile(bare)};

    const ToolResult dry = RunTool({"picture", "add", "-n", "--from-folder", covered, backed, bare});
    EXPECT_EQ(dry.status, 1);
    const std::string told = covered + ": picture 1 is a front-cover, kept (--replace puts " +
                             dir.file("one/cover.jpg") + " in its place)\n" + bare +
                             "\n  APIC 1: (none) -> \"\", image/jpeg, " + std::to_string(blue.size()) + " bytes (";
    EXPECT_EQ(dry.out.substr(0, told.size()), told);
    EXPECT_NE(dry.err.find(backed + ": not changed: picture 1, a back-cover, has the description \"\": give the "
                                    "cover another with -d"),
              std::string::npos)
        << dry.err;
    EXPECT_TRUE(ReadFile(covered) == before[0] && ReadFile(backed) == before[1] && ReadFile(bare) == before[2]);

    ASSERT_EQ(RunTool({"picture", "add", "-q", "--from-folder", covered, bare}).status, 0);
    EXPECT_TRUE(ReadFile(covered) == before[0]);
    EXPECT_EQ(Pictures(bare), (nlohmann::json{{"image/jpeg", "", Hex(blue)}}));

    ASSERT_EQ(RunTool({"picture", "add", "-q", "--from-folder", "--replace", covered}).status, 0);
    EXPECT_EQ(Pictures(covered), (nlohmann::json{{"image/jpeg", "", Hex(red)}}));
    ASSERT_EQ(RunTool({"picture", "add", "-q", "--from-folder", "-d", "Cover", backed}).status, 0);
    EXPECT_EQ(Pictures(backed), (nlohmann::json{{"image/png", "", Hex(old)}, {"image/jpeg", "Cover", Hex(red)}}));
}

// What another user can plant in a folder that others can write is not
// read into a tag: a link to root's image, a FIFO (no hang), a file above
// the size limit; root's own link is followed. The song stays as it was.
TEST_F(PlantedCovers, AddReadsNoPlantedLinkNorSpecialNorHugeFile)
{
    const Bytes secret = Image(dir, "private/secret.jpg", "jpg", "red");
    ASSERT_EQ(::chmod(dir.file("private").c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string plant; // the shell command, in the shared folder, as nobody
        const char* told;
    };
    const std::vector<Case> cases = {
        {"link", "ln -s " + dir.file("private/secret.jpg") + " cover.jpg", "(error 70)"},
        {"fifo", "mkfifo cover.jpg", "not a regular file"},
        {"huge", "truncate -s " + std::to_string(16 * 1024 * 1024 + 1) + " cover.jpg", "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = dir.file(std::string("shared-") + c.name);
        ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        const std::string song = Song(dir, std::string("shared-") + c.name + "/song.mp3");
        const Bytes before = ReadFile(song);
        ASSERT_EQ(AsNobody("cd " + ShellQuote(shared) + " && " + c.plant), 0);
        const ToolResult r = RunTool({"picture", "add", "-q", "--from-folder", song});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(shared + "/cover.jpg"), std::string::npos) << r.err;
        EXPECT_TRUE(ReadFile(song) == before);
    }

    const std::string own = dir.file("own");
    const std::string song = Song(dir, "own/song.mp3");
    fs::create_symlink(dir.file("private/secret.jpg"), own + "/cover.jpg");
    ASSERT_EQ(RunTool({"picture", "add", "-q", "--from-folder", song}).status, 0);
    EXPECT_EQ(Pictures(song), (nlohmann::json{{"image/jpeg", "", Hex(secret)}}));
}

// One cover a folder, from the first song in the batch's order that has a
// front cover, named after its format; a folder whose songs have none gets
// none; one that is there is kept unless --force, which puts a new file in
// its place and leaves another name of the old file as it was; a dry run
// writes nothing.
TEST(CliFolderCovers, ExtractWritesOneCoverAFolderAndKeepsOneThatIsThere)
{
    const TempDir dir;
    const Bytes png = Image(dir, "", "png", "red");
    const Bytes jpg = Image(dir, "", "jpg", "blue");
    const std::string none = Song(dir, "a/1.mp3");
    const std::string first = Song(dir, "a/2.mp3", {{"image/jpeg", 4, "Back", jpg}, {"image/png", 3, "", png}});
    const std::string second = Song(dir, "a/3.mp3", {{"image/jpeg", 3, "", jpg}});
    const std::string backOnly = Song(dir, "b/4.mp3", {{"image/jpeg", 4, "", jpg}});
    const std::vector<std::string> songs = {none, first, second, backOnly};

    std::vector<std::string> dry = {"picture", "extract", "-n", "--to-folder"};
    dry.insert(dry.end(), songs.begin(), songs.end());
    const ToolResult told = RunTool(dry);
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.out, first + ": picture 2 -> " + dir.file("a/cover.png") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("a/cover.png")));

    std::vector<std::string> run = {"picture", "extract", "-q", "--to-folder"};
    run.insert(run.end(), songs.begin(), songs.end());
    ASSERT_EQ(RunTool(run).status, 0);
    EXPECT_TRUE(ReadFile(dir.file("a/cover.png")) == png);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("b")), fs::directory_iterator()), 1);

    // The old file has another name: --force replaces the name, not its bytes.
    WriteFile(dir.file("a/cover.png"), FromText("mine"));
    ASSERT_EQ(::link(dir.file("a/cover.png").c_str(), dir.file("elsewhere").c_str()), 0);
    const std::vector<std::string> reversed = {"picture", "extract", "--to-folder", second, first};
    const ToolResult kept = RunTool(reversed);
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.out, "");
    EXPECT_TRUE(ReadFile(dir.file("a/cover.jpg")) == jpg);

    const ToolResult keptPng = RunTool({"picture", "extract", "--to-folder", first});
    EXPECT_EQ(keptPng.status, 0);
    EXPECT_EQ(keptPng.out, dir.file("a/cover.png") + ": there, kept (--force replaces it)\n");
    EXPECT_TRUE(ReadFile(dir.file("a/cover.png")) == FromText("mine"));
    ASSERT_EQ(RunTool({"picture", "extract", "-q", "--force", "--to-folder", first}).status, 0);
    EXPECT_TRUE(ReadFile(dir.file("a/cover.png")) == png);
    EXPECT_TRUE(ReadFile(dir.file("elsewhere")) == FromText("mine"));
    // No temporary file is left beside the songs.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("a")), fs::directory_iterator()), 5);
}

// A link that another user planted, as the cover's name or as the folder
// of the songs, is not written through, with --force too: error 70 names
// it, and the file or folder it points to stays as it was.
TEST_F(PlantedCovers, ExtractWritesThroughNoPlantedLink)
{
    const Bytes png = Image(dir, "", "png", "red");
    const std::string shared = dir.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::string victim = dir.file("victim");
    WriteFile(victim, FromText("keep"));
    const std::string song = Song(dir, "shared/song.mp3", {{"image/png", 3, "", png}});
    Song(dir, "private/song.mp3", {{"image/png", 3, "", png}});
    ASSERT_EQ(AsNobody("ln -s " + victim + " " + shared + "/cover.png && ln -s " + dir.file("private") + " " + shared +
                       "/sub"),
              0);
    for (const std::string& file : {song, shared + "/sub/song.mp3"}) {
        for (const char* flag : {"-n", "--force"}) {
            SCOPED_TRACE(file + " " + flag);
            const ToolResult r = RunTool({"picture", "extract", flag, "--to-folder", file});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("not written (error 70)"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(file == song ? shared + "/cover.png" : shared + "/sub"), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(ReadFile(victim) == FromText("keep"));
    EXPECT_FALSE(fs::exists(dir.file("private/cover.png")));
    EXPECT_TRUE(fs::is_symlink(shared + "/cover.png"));
}

} // namespace
} // namespace kestrel::test
