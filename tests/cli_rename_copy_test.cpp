// The tool's rename across file systems and within one batch, the dry run
// of picture extract, and copy of the frames told apart by a description;
// what the tool writes is checked with mutagen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Put(const TempDir& dir, const std::string& name, const Bytes& bytes = SampleMp3())
{
    const std::string path = dir.file(name);
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, bytes);
    return path;
}

struct stat StatusOf(const std::string& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw std::runtime_error("no status of " + file);
    return st;
}

// Every file below a folder with its bytes and modification time, to show
// that a run changed nothing.
struct FileState {
    Bytes bytes;
    std::int64_t mtimeNs;
    bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> StateBelow(const std::string& folder)
{
    std::map<std::string, FileState> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const struct stat st = StatusOf(entry.path());
        state[fs::relative(entry.path(), folder)] = {ReadFile(entry.path()),
                                                     st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return state;
}

// A folder on /dev/shm, removed with what it holds.
class ShmFolder {
public:
    ShmFolder()
    {
        std::string pattern = "/dev/shm/kestrel-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ShmFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    ShmFolder(const ShmFolder&) = delete;
    ShmFolder& operator=(const ShmFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool OnOtherFileSystems(const std::string& one, const std::string& other)
{
    return !one.empty() && !other.empty() && StatusOf(one).st_dev != StatusOf(other).st_dev;
}

bool SetUserAttribute(const std::string& file, const std::string& value)
{
    return ::setxattr(file.c_str(), "user.kestrel", value.data(), value.size(), 0) == 0;
}
std::string UserAttribute(const std::string& file)
{
    char value[64];
    const ssize_t n = ::getxattr(file.c_str(), "user.kestrel", value, sizeof value);
    return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

// Lowers the file size limit of this process, and so of the tools it
// starts, for the object's lifetime.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit lower = old_;
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit old_ {};
};

// ---- rename across file systems ----

// A song in the temporary folder and a folder on /dev/shm, where that is
// another file system; the test skips where it is not.
class CliRenameAcross : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnOtherFileSystems(dir.path(), shm.path()))
            GTEST_SKIP() << dir.path() << " and /dev/shm are one file system here";
        song = Put(dir, "in/song.mp3");
    }

    const TempDir dir;
    const ShmFolder shm;
    std::string song;
};

// A file whose new name is on another file system is copied there whole,
// with its mode, times and extended attributes, and only then removed.
TEST_F(CliRenameAcross, MovesFilesToAnotherFileSystemWithModeTimesAndAttributes)
{
    const Bytes bytes = ReadFile(song);
    ASSERT_EQ(::chmod(song.c_str(), 0640), 0);
    const struct timespec times[2] = {{1500000000, 123456789}, {1600000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, song.c_str(), times, 0), 0);
    const bool attributes = SetUserAttribute(song, "carried");
    // tmpfs takes user attributes only in newer kernels.
    const std::string probe = shm.path() + "/probe";
    WriteFile(probe, {});
    const bool shmTakesAttributes = SetUserAttribute(probe, "x");
    fs::remove(probe);

    const ToolResult r = RunTool({"rename", "-p", "%artist%/%title%", "--to", shm.path(), song});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string moved = shm.path() + "/Kestrel/Sample Song.mp3";
    EXPECT_EQ(r.out, song + " -> " + moved + "\n");
    EXPECT_FALSE(fs::exists(song));
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_TRUE(ReadFile(moved) == bytes);
    const struct stat st = StatusOf(moved);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    if (attributes && shmTakesAttributes) {
        EXPECT_EQ(UserAttribute(moved), "carried");
    }
    EXPECT_EQ(MutagenTags({moved})[moved]["v2"].value("TIT2", ""), "Sample Song");
}

// A move across file systems that fails part way leaves no new file, and
// the source as it was: here once the copy cannot be written (the file size
// limit), once the source cannot be removed (its folder is read-only), and
// once the source is a symbolic link.
TEST_F(CliRenameAcross, FailedMoveToAnotherFileSystemLeavesTheSourceAndNoCopy)
{
    const std::map<std::string, FileState> before = StateBelow(dir.path());
    const std::string target = shm.path() + "/Sample Song.mp3";
    {
        const FileSizeLimit limit(4096);
        const ToolResult r = RunTool({"rename", "-p", "%title%", "--to", shm.path(), song});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, song + ": not renamed (error 57): " + target)) << r.err;
    }
    {
        const ReadOnlyFile folder(dir.file("in"));
        const ToolResult r =
            RunTool({"rename", "-p", "%title%", "--to", shm.path(), song}, Privileges::PermissionBitsBind);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(
            Contains(r.err, song + ": not renamed (error 70): permission denied to remove it from its folder, so " +
                                target + " is not kept\n"))
            << r.err;
    }
    {
        // A link moves within its file system only: copied, it would become a file.
        const std::string link = dir.file("in/link.mp3");
        fs::create_symlink(song, link);
        const ToolResult r = RunTool({"rename", "-p", "%title%", "--to", shm.path(), link});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, link + ": not renamed (error 75): " + target +
                                        ": on another file system, where only a regular file can be copied, and " +
                                        link + " is none\n"))
            << r.err;
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove(link);
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(shm.path()));
    EXPECT_EQ(StateBelow(dir.path()), before);
}

// ---- rename: dry run and real run agree ----

// Files of one batch that would take one name: the first in the batch
// takes it, whatever the number of workers, and the dry run tells exactly
// that, and changes nothing.
TEST(CliRename, DryRunTellsTheCollisionsOfTheBatchAsTheRunMeetsThem)
{
    const TempDir dir;
    // Moving leaves its name, which e would take: refused, whether or not
    // Moving has moved by then.
    const std::string moving = Put(dir, "out/Moving.mp3");
    ASSERT_EQ(RunTool({"set", "-q", "-t", "Away", moving}).status, 0);
    std::vector<std::string> files;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"})
        files.push_back(Put(dir, std::string("in/") + name));
    // b and f would take the name of a, d one that is there; c is named twice.
    for (const std::string& file : {files[1], files[5]})
        ASSERT_EQ(RunTool({"set", "-q", "-t", "Sample Song", file}).status, 0);
    ASSERT_EQ(RunTool({"set", "-q", "-t", "Other", files[2]}).status, 0);
    ASSERT_EQ(RunTool({"set", "-q", "-t", "Taken", files[3]}).status, 0);
    ASSERT_EQ(RunTool({"set", "-q", "-t", "Moving", files[4]}).status, 0);
    Put(dir, "out/Taken.mp3");
    std::vector<std::string> args = {"rename", "-j", "8", "-p", "%title%", "--to", dir.file("out"), moving};
    args.insert(args.end(), files.begin(), files.end());
    args.push_back(dir.file("in/./c.mp3"));
    const std::map<std::string, FileState> before = StateBelow(dir.path());

    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin() + 1, "-n");
    const ToolResult dry = RunTool(dryArgs);
    EXPECT_EQ(StateBelow(dir.path()), before);
    const ToolResult real = RunTool(args);

    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(real.status, dry.status);
    EXPECT_EQ(real.out, dry.out);
    EXPECT_EQ(real.err, std::regex_replace(dry.err, std::regex("would change"), "changed"));
    const std::string first = dir.file("out/Sample Song.mp3");
    EXPECT_EQ(real.out, moving + " -> " + dir.file("out/Away.mp3") + "\n" + files[0] + " -> " + first + "\n" +
                            files[2] + " -> " + dir.file("out/Other.mp3") + "\n");
    for (const std::string& late : {files[1], files[5]})
        EXPECT_TRUE(
            Contains(real.err, late + ": not renamed (error 75): " + first + ": " + files[0] + " goes to that name\n"))
            << real.err;
    for (const auto& [file, name] : {std::pair{files[3], "Taken"}, std::pair{files[4], "Moving"}})
        EXPECT_TRUE(Contains(real.err, file + ": not renamed (error 75): " + dir.file("out/") + name +
                                           ".mp3: a file of that name is there\n"))
            << real.err;
    EXPECT_TRUE(Contains(real.err, dir.file("in/./c.mp3") + ": not renamed (error 75): the same file as " + files[2] +
                                       ", which moves by that name\n"))
        << real.err;
    EXPECT_TRUE(Contains(real.err, "8 files: 3 read, 3 changed, 5 failed\n")) << real.err;
    for (const std::size_t stays : {1, 3, 4, 5})
        EXPECT_TRUE(fs::exists(files[stays])) << files[stays];
}

// ---- picture extract: dry run ----

// The new files below a folder that the run made, by name.
std::vector<std::string> NewFiles(const std::map<std::string, FileState>& before,
                                  const std::map<std::string, FileState>& after)
{
    std::vector<std::string> made;
    for (const auto& [name, state] : after)
        if (!before.contains(name))
            made.push_back(name);
    return made;
}

// -n names the image files that the run writes and refuses those that it
// refuses (one there without --force, one that an earlier song of the
// batch takes, a song named twice), and writes nothing.
TEST(CliPictureExtract, DryRunTellsTheImagesAndRefusalsOfTheRunAndWritesNothing)
{
    const TempDir dir;
    const std::vector<std::string> songs = {Put(dir, "one/song.mp3"), Put(dir, "two/song.mp3"), Put(dir, "c.mp3")};
    MakeImage(dir.file("front.png"));
    MakeImage(dir.file("back.png"), 4, 4, "blue");
    for (const std::string& song : songs)
        ASSERT_EQ(RunTool({"picture", "add", "-q", "-d", "Front", song, dir.file("front.png")}).status, 0);
    ASSERT_EQ(RunTool({"picture", "add", "-q", "-d", "Back", songs[0], dir.file("back.png")}).status, 0);
    const std::string covers = dir.file("covers");
    Put(dir, "covers/c-1-Front.png", FromText("keep"));
    // The first song's two pictures; the second song's would take the name of the first.
    const std::string firstSong = songs[0] + ": picture 1 -> " + covers + "/song-1-Front.png\n" + songs[0] +
                                  ": picture 2 -> " + covers + "/song-2-Back.png\n";
    const std::string batchRefusal =
        covers + "/song-1-Front.png: not written (error 75): a picture of " + songs[0] + " goes to that name\n";
    const std::string twiceRefusal = dir.file("./c.mp3") + ": nothing extracted (error 75): the same file as " +
                                     songs[2] + ", whose pictures are extracted\n";

    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string told; // the dry run's standard output
        std::vector<std::string> refusals;
    };
    const std::vector<Case> cases = {
        {"a file that is there stays",
         {},
         firstSong,
         {batchRefusal, covers + "/c-1-Front.png: not written (error 75): the file exists (--force writes over it)\n",
          twiceRefusal}},
        {"--force writes over it, but not over a picture of the batch",
         {"--force"},
         firstSong + songs[2] + ": picture 1 -> " + covers + "/c-1-Front.png\n",
         {batchRefusal, twiceRefusal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"picture", "extract", "-j", "4", "--all"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), songs.begin(), songs.end());
        args.insert(args.end(), {dir.file("./c.mp3"), "-o", covers + "/"});
        std::vector<std::string> dryArgs = args;
        dryArgs.insert(dryArgs.begin() + 2, "-n");
        const std::map<std::string, FileState> before = StateBelow(covers);

        const ToolResult dry = RunTool(dryArgs);
        EXPECT_EQ(StateBelow(covers), before);
        const ToolResult real = RunTool(args);
        EXPECT_EQ(real.status, 1);
        EXPECT_EQ(dry.status, real.status);
        EXPECT_EQ(dry.out, c.told);
        EXPECT_EQ(dry.err, real.err);
        for (const std::string& refusal : c.refusals)
            EXPECT_TRUE(Contains(real.err, "kestrel: " + refusal)) << real.err;
        EXPECT_EQ(NewFiles(before, StateBelow(covers)),
                  (std::vector<std::string>{"song-1-Front.png", "song-2-Back.png"}));
        EXPECT_TRUE(ReadFile(covers + "/song-1-Front.png") == ReadFile(dir.file("front.png")));
        EXPECT_TRUE(ReadFile(covers + "/c-1-Front.png") ==
                    (c.options.empty() ? FromText("keep") : ReadFile(dir.file("front.png"))));
        for (const char* made : {"song-1-Front.png", "song-2-Back.png"})
            fs::remove(covers + "/" + made);
    }

    // One picture to standard output: the dry run tells it, the bytes stay back.
    const ToolResult piped = RunTool({"picture", "extract", "-n", songs[2], "-o", "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, songs[2] + ": picture 1 -> standard output\n");
}

// ---- copy: the frames told apart by a description ----

// A frame as mutagen reads it, but for its text encoding, which a write
// may choose anew.
json Content(json frame)
{
    frame.erase("encoding");
    return frame;
}

json FramesOfIds(const json& frames, const std::vector<std::string>& ids)
{
    json chosen = json::object();
    for (const auto& [key, frame] : frames.items())
        if (std::find(ids.begin(), ids.end(), frame["id"].get<std::string>()) != ids.end())
            chosen[key] = frame;
    return chosen;
}

// copy gives the destinations every TXXX, WXXX and USLT of the source (by
// description, lyrics by language too) and the frames reached by their own
// id that the destination's version holds, and every PRIV, UFID and POPM
// in place of the destination's own; those of these kinds that the source
// lacks go. -n tells it all and writes nothing; a second copy changes
// nothing.
TEST(CliCopy, CopiesTheFramesToldApartByDescriptionAndThoseWithAnOwner)
{
    const TempDir dir;
    const std::string source = Put(dir, "source.mp3", UntaggedMp3());
    MutagenWriteTag(source,
                    "TIT2(encoding=3, text=['Song']), "
                    "TXXX(encoding=3, desc='replaygain_track_gain', text=['-6.20 dB']), "
                    "TXXX(encoding=3, desc='MusicBrainz Album Id', text=['a1', 'b2']), "
                    "TXXX(encoding=1, desc='Stimmung', text=[values['umlaut']]), "
                    "WXXX(encoding=3, desc='', url='http://a.example/'), "
                    "WXXX(encoding=3, desc='shop', url='http://shop.example/'), "
                    "USLT(encoding=3, lang='eng', desc='', text='la la'), "
                    "USLT(encoding=3, lang='deu', desc='Strophe', text='lu lu'), "
                    "TSOP(encoding=3, text=['Band, The']), TDRL(encoding=3, text=['2021-04-05']), "
                    "TMOO(encoding=3, text=['calm']), PRIV(owner='source', data=b'mine'), "
                    "UFID(owner='http://musicbrainz.org', data=b'id-src'), POPM(email='me@example.org', rating=64), "
                    "POPM(email='fan@example.org', rating=255, count=1000)",
                    4, {{"umlaut", "Grün"}});
    std::vector<std::string> dests;
    for (int version : {3, 4}) {
        const std::string dest = Put(dir, "dest" + std::to_string(version) + ".mp3", UntaggedMp3());
        MutagenWriteTag(dest,
                        "TIT2(encoding=1, text=['Other']), TXXX(encoding=1, desc='old', text=['gone']), "
                        "TXXX(encoding=1, desc='replaygain_track_gain', text=['+1.00 dB']), "
                        "WXXX(encoding=1, desc='old', url='http://old.example/'), "
                        "USLT(encoding=1, lang='eng', desc='', text='old lyrics'), "
                        "USLT(encoding=1, lang='fra', desc='Strophe', text='la'), "
                        "TSOT(encoding=1, text=['Sort']), PRIV(owner='dest', data=b'kept'), "
                        "UFID(owner='http://musicbrainz.org', data=b'id-1'), "
                        "POPM(email='me@example.org', rating=196, count=3)",
                        version);
        dests.push_back(dest);
    }
    const json before = MutagenFrames(dests);
    const std::map<std::string, FileState> untouched = StateBelow(dir.path());

    const ToolResult dry = RunTool({"copy", "-n", source, dests[0], dests[1]});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(StateBelow(dir.path()), untouched);
    for (const char* change :
         {"  TXXX \"old\": \"gone\" -> (none)\n", "  TXXX \"replaygain_track_gain\": \"+1.00 dB\" -> \"-6.20 dB\"\n",
          "  USLT eng \"\": \"old lyrics\" -> \"la la\"\n", "  USLT deu \"Strophe\": (none) -> \"lu lu\"\n",
          "  TSOT: \"Sort\" -> (none)\n", "  TSOP: (none) -> \"Band, The\"\n",
          "  WXXX \"old\": \"http://old.example/\" -> (none)\n", "  PRIV \"dest\": <9 bytes (",
          "  PRIV \"source\": (none) -> <11 bytes (", "  POPM \"fan@example.org\": (none) -> <21 bytes (",
          "  UFID \"http://musicbrainz.org\": <27 bytes ("})
        EXPECT_TRUE(Contains(dry.out, change)) << change << dry.out;

    const ToolResult r = RunTool({"copy", source, dests[0], dests[1]});
    ASSERT_EQ(r.status, 0) << r.err;
    const json after = MutagenFrames({source, dests[0], dests[1]});
    const std::vector<std::string> described = {"TXXX", "WXXX", "USLT"};
    const json wanted = FramesOfIds(after[source]["frames"], described);
    EXPECT_EQ(wanted.size(), 7u) << wanted;
    for (const std::string& dest : dests) {
        SCOPED_TRACE(dest);
        const json& frames = after[dest]["frames"];
        EXPECT_EQ(after[dest]["version"], before[dest]["version"]);
        const json copied = FramesOfIds(frames, described);
        ASSERT_EQ(copied.size(), wanted.size()) << copied;
        for (const auto& [key, frame] : wanted.items()) {
            ASSERT_TRUE(copied.contains(key)) << key;
            json expected = Content(frame);
            // ID3v2.3 joins the strings of a text frame with "/", as mutagen writes them there too.
            if (after[dest]["version"][1] == 3 && expected["id"].get<std::string>()[0] == 'T' &&
                expected["text"].size() > 1) {
                std::string joined;
                for (const auto& text : expected["text"])
                    joined += (joined.empty() ? "" : "/") + text.get<std::string>();
                expected["text"] = json::array({joined});
            }
            EXPECT_EQ(Content(copied[key]), expected) << key;
        }
        EXPECT_EQ(Content(frames["TSOP"]), Content(after[source]["frames"]["TSOP"]));
        EXPECT_FALSE(frames.contains("TSOT")) << frames;
        const std::vector<std::string> owned = {"PRIV", "UFID", "POPM"};
        EXPECT_EQ(FramesOfIds(frames, owned), FramesOfIds(after[source]["frames"], owned));
        EXPECT_EQ(FramesOfIds(frames, owned).size(), 4u) << frames;
    }
    // ID3v2.3 has no place for the release time and the mood of 2.4.
    for (const char* only24 : {"TDRL", "TMOO"}) {
        EXPECT_FALSE(after[dests[0]]["frames"].contains(only24)) << only24;
        EXPECT_EQ(Content(after[dests[1]]["frames"][only24]), Content(after[source]["frames"][only24])) << only24;
    }

    const ToolResult again = RunTool({"copy", source, dests[0], dests[1]});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.err, "2 files: 2 read, 0 changed, 0 failed\n")) << again.err;
}

// An ID3v2.3 frame of that id that the library keeps as raw bytes: its
// encryption flag is set.
Bytes EncryptedFrame(const std::string& id)
{
    return FrameBytes(3, id, 0x0040, FromText("\x80\x01secret"));
}

// dest.mp3 with a 2.3 tag of a title, the raw frame and a readable frame.
std::string DestWithRawFrame(const TempDir& dir, const Bytes& raw, const std::string& id, const Bytes& body)
{
    const Bytes tag =
        ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Other")).rawFrame(raw).frame(id, body).padding(64).build();
    return Put(dir, "dest.mp3", Concat({tag, AudioFrames(20)}));
}

// A TXXX that the library keeps as raw bytes (here encrypted) has no
// description to copy by: it stays as the destination has it, while a
// TXXX that the source lacks goes.
TEST(CliCopy, LeavesAUserTextFrameKeptAsRawBytes)
{
    const TempDir dir;
    const std::string source = Put(dir, "source.mp3", UntaggedMp3());
    MutagenWriteTag(source, "TIT2(encoding=3, text=['Song'])", 3);
    const Bytes encrypted = EncryptedFrame("TXXX");
    const std::string dest = DestWithRawFrame(dir, encrypted, "TXXX", UserTextBody(kLatin1, "old", "gone"));

    const ToolResult r = RunTool({"copy", source, dest});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes after = ReadFile(dest);
    EXPECT_NE(std::search(after.begin(), after.end(), encrypted.begin(), encrypted.end()), after.end());
    const json frames = MutagenFrames(dest)["frames"];
    EXPECT_FALSE(frames.contains("TXXX:old")) << frames;
    EXPECT_EQ(frames["TIT2"]["text"], json::array({"Song"}));
}

// A PRIV kept as raw bytes (encrypted) stays as the destination has it
// while its readable PRIV gives way to the source's; a source UFID longer
// than the 64 bytes the format allows is not written anywhere: the file
// fails and stays as it was.
TEST(CliCopy, LeavesAPrivateFrameKeptAsRawBytesAndRefusesAnIdentifierTooLong)
{
    const TempDir dir;
    const std::string source = Put(dir, "source.mp3", UntaggedMp3());
    MutagenWriteTag(source, "TIT2(encoding=3, text=['Song']), PRIV(owner='x.example', data=b'new')", 3);
    const Bytes encrypted = EncryptedFrame("PRIV");
    const std::string dest =
        DestWithRawFrame(dir, encrypted, "PRIV", Concat({FromText("x.example"), Bytes{0}, FromText("old")}));

    ToolResult r = RunTool({"copy", source, dest});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes after = ReadFile(dest);
    EXPECT_NE(std::search(after.begin(), after.end(), encrypted.begin(), encrypted.end()), after.end());
    const json frames = MutagenFrames(dest)["frames"];
    EXPECT_EQ(FramesOfIds(frames, {"PRIV"}).size(), 1u) << frames;
    EXPECT_TRUE(frames.contains("PRIV:x.example:new")) << frames;

    MutagenWriteTag(source, "UFID(owner='http://o.example', data=b'" + std::string(65, 'a') + "')", 4);
    const Bytes before = ReadFile(dest);
    r = RunTool({"copy", source, dest});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "UFID \"http://o.example\" cannot be written")) << r.err;
    EXPECT_EQ(ReadFile(dest), before);
}

// Into an ID3v2.3 file, copy writes the frames of a 2.4 source as a
// conversion to 2.3 writes them: TDOR as TORY, TIPL as IPLS, the strings of
// TPE1 and TCON joined by "/" (not NUL-separated, which 2.3 readers show
// as one text); a second copy changes nothing.
TEST(CliCopy, IntoAn23FileWritesThe23FormsOfTheSourcesFrames)
{
    const TempDir dir;
    const std::string source = Put(dir, "source.mp3", UntaggedMp3());
    MutagenWriteTag(source,
                    "TIT2(encoding=3, text=['Song']), TPE1(encoding=3, text=['Ann', 'Bob']), "
                    "TCON(encoding=3, text=['Rock', 'Pop']), TDOR(encoding=3, text=['1968']), "
                    "TIPL(encoding=3, people=[['producer', 'Ann']])",
                    4);
    const std::string dest = Put(dir, "dest.mp3", UntaggedMp3());
    MutagenWriteTag(dest, "TIT2(encoding=1, text=['Other']), TPE1(encoding=1, text=['Old'])", 3);

    const ToolResult r = RunTool({"copy", source, dest});
    ASSERT_EQ(r.status, 0) << r.err;
    const CommandResult read = RunPython(R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1], translate=False)
print(json.dumps({"version": t.version[1], "keys": sorted(t.keys()), "TPE1": t["TPE1"].text,
                  "TCON": t["TCON"].text, "TORY": t["TORY"].text, "IPLS": t["IPLS"].people}))
)",
                                         {dest});
    ASSERT_EQ(read.status, 0) << read.output;
    const json frames = json::parse(read.output);
    EXPECT_EQ(frames["version"], 3);
    EXPECT_EQ(frames["keys"], json::array({"IPLS", "TCON", "TIT2", "TORY", "TPE1"}));
    EXPECT_EQ(frames["TPE1"], json::array({"Ann/Bob"}));
    EXPECT_EQ(frames["TCON"], json::array({"Rock/Pop"}));
    EXPECT_EQ(frames["TORY"], json::array({"1968"}));
    EXPECT_EQ(frames["IPLS"], json::array({json::array({"producer", "Ann"})}));

    const ToolResult again = RunTool({"copy", source, dest});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.err, "1 file: 1 read, 0 changed, 0 failed\n")) << again.err;
}

} // namespace
} // namespace kestrel::test
