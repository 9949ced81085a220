// --in-place: a write that changes the size of the ID3v2 tag of a file
// whose folder takes no new file fails with 70 and names the option; with
// it the file is rewritten in place, as eyeD3 and mid3v2 do, said in the
// output, the audio kept byte for byte and the tag read back by mutagen.
// Run by root without the capabilities that pass over permission bits, and
// by an unprivileged user (setpriv) who owns the song but not its folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"

namespace kestrel::test {
namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const std::string kLongTitle(6000, 't');

// The audio behind lame's tag is what the file ends with, before the
// trailer of 128 bytes.
bool KeepsAudio(const std::string& file)
{
    const Bytes audio = UntaggedMp3(), bytes = ReadFile(file);
    if (bytes.size() < audio.size() + 128)
        return false;
    const auto end = bytes.end() - 128;
    return Bytes(end - static_cast<std::ptrdiff_t>(audio.size()), end) == audio;
}

struct Case {
    std::vector<std::string> args; // the file last
    std::string title;             // TIT2 as mutagen reads it after; empty: no ID3v2 tag
};

const std::vector<Case> kCases = {
    {{"set", "-t", kLongTitle}, kLongTitle},
    {{"comment", "add", "--lang", "eng"}, "Sample Song"}, // the comment's text is added after the file
    {{"remove", "--v2"}, ""},
};

std::vector<std::string> Line(const Case& c, const std::string& file, bool inPlace)
{
    std::vector<std::string> args = c.args;
    if (inPlace)
        args.push_back("--in-place");
    args.push_back(file);
    if (c.args[0] == "comment")
        args.push_back(std::string(6000, 'c'));
    return args;
}

TEST(CliInPlace, AFolderThatTakesNoNewFile)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args[0]);
        const TempDir dir;
        const std::string file = PutFile(dir, "album/song.mp3", SampleMp3());
        const ReadOnlyFile closed(dir.file("album"));
        const ToolResult refused = RunTool(Line(c, file, false), Privileges::PermissionBitsBind);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Contains(refused.err, "(error 70)") && Contains(refused.err, "--in-place")) << refused.err;
        EXPECT_TRUE(ReadFile(file) == SampleMp3());

        const ToolResult r = RunTool(Line(c, file, true), Privileges::PermissionBitsBind);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, file + ": rewritten in place, without a recovery record")) << r.out;
        EXPECT_TRUE(KeepsAudio(file));
        const nlohmann::json tags = MutagenTags({file})[file];
        if (c.title.empty())
            EXPECT_TRUE(tags["v2"].is_null()) << tags;
        else
            EXPECT_EQ(tags["v2"].value("TIT2", ""), c.title);
        EXPECT_FALSE(tags["v1"].is_null()); // the trailer is where it was
    }
}

// The default path stays the crash-safe one where the folder takes a new
// file: --in-place changes nothing there.
TEST(CliInPlace, AWritableFolderKeepsTheSafeWrite)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", SampleMp3());
    const ToolResult r = RunTool({"set", "--in-place", "--json", "-t", kLongTitle, file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["notes"], nlohmann::json::array());
    EXPECT_EQ(MutagenTags({file})[file]["v2"].value("TIT2", ""), kLongTitle);
}

TEST(CliInPlace, AnUnprivilegedOwnerOfTheSong)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the song to another user";
    if (RunCommand("setpriv --reuid=65534 true").status != 0)
        GTEST_SKIP() << "setpriv cannot run here";
    const TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string file = PutFile(dir, "album/song.mp3", SampleMp3());
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    const std::string tool = "setpriv --reuid=65534 --regid=65534 --clear-groups " + ShellQuote(KESTREL_TOOL_PATH) +
                             " set -q -t " + ShellQuote(kLongTitle) + " ";
    const CommandResult refused = RunCommand(tool + ShellQuote(file) + " 2>&1");
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(Contains(refused.output, "--in-place")) << refused.output;
    EXPECT_TRUE(ReadFile(file) == SampleMp3());
    const CommandResult r = RunCommand(tool + "--in-place " + ShellQuote(file) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(KeepsAudio(file));
    EXPECT_EQ(MutagenTags({file})[file]["v2"].value("TIT2", ""), kLongTitle);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u); // the same file, still the user's
}

} // namespace
} // namespace kestrel::test
