// The read operations open a file once: the combined reads share the open,
// as strace sees this test binary make them.
#include <gtest/gtest.h>

#include <kestrel/FileSnapshot.h>
#include <kestrel/ID3Tag.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <string>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// The parent test hands its child the file name and the index into kCalls through these two
// variables.
constexpr const char* kReadFile = "KESTREL_READ_PATH_FILE";
constexpr const char* kReadCall = "KESTREL_READ_PATH_CALL";

using Call = std::function<std::int32_t(ID3Tag&, const std::string&)>;

const std::pair<const char*, Call> kCalls[] = {
    {"GetID3v1v2Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v1v2Tag(f, true); }},
    {"GetID3v1v2Tag", [](ID3Tag& t, const std::string& f) { return t.GetID3v1v2Tag(f); }},
    {"GetID3v2Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v2Tag(f, true); }},
    {"GetID3v1Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v1Tag(f, true); }},
    {"GetMP3Info", [](ID3Tag& t, const std::string& f) { return t.GetMP3Info(f); }},
    {"ReadFileSnapshot",
     [](ID3Tag& t, const std::string& f) {
         FileSnapshot snapshot;
         return ReadFileSnapshot(t, f, snapshot);
     }},
};
constexpr std::size_t kSnapshotCall = std::size(kCalls) - 1;

// The child's part: one call on the file it is given, nothing without it.
TEST(ReadPath, OneCallOnAFile)
{
    const char* file = std::getenv(kReadFile);
    const char* call = std::getenv(kReadCall);
    // An ordinary run of the whole binary sets neither variable, so the test skips instead of
    // looking up a call.
    if (!file || !call)
        GTEST_SKIP() << "run by ReadPath.EachReadOpensTheFileOnce";
    ID3Tag tag;
    kCalls[std::atoi(call)].second(tag, file);
}

bool StraceRuns()
{
    return RunCommand("strace -o /dev/null true 2>/dev/null").status == 0;
}

// A tagged song with audio and a trailer, in `dir`.
std::string TracedSong(const TempDir& dir)
{
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Title")).padding(100).build(),
                            AudioFrames(20), Trailer("Trailer title")}));
    return file;
}

// What strace logs of the system calls `calls` (its -e trace=) that a child
// makes for kCalls[call] on `file`; empty when the child fails.
std::string Trace(const TempDir& dir, const std::string& file, std::size_t call, const std::string& calls)
{
    const std::string log = dir.file("strace.log");
    const CommandResult r = RunCommand(
        std::string("ASAN_OPTIONS=detect_leaks=0 ") + kReadFile + "=" + ShellQuote(file) + " " + kReadCall + "=" +
        std::to_string(call) + " strace -f -qq -e trace=" + calls + " -o " + ShellQuote(log) + " /proc/" +
        std::to_string(::getpid()) + "/exe --gtest_filter=ReadPath.OneCallOnAFile > /dev/null 2>&1");
    EXPECT_EQ(r.status, 0);
    const Bytes text = ReadFile(log);
    return r.status == 0 ? std::string(text.begin(), text.end()) : std::string();
}

std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReadPath, EachReadOpensTheFileOnce)
{
    if (!StraceRuns())
        GTEST_SKIP() << "strace cannot run here";
    TempDir dir;
    const std::string file = TracedSong(dir);
    for (std::size_t i = 0; i < std::size(kCalls); ++i) {
        SCOPED_TRACE(kCalls[i].first);
        const std::string trace = Trace(dir, file, i, "open,openat");
        EXPECT_EQ(CountOf(trace, "song.mp3\""), 1u) << trace;
    }
}

// The combined read of a tagged file with a trailer, and the snapshot's
// read of it, make the calls that any reader of the same facts makes, and
// one more: the lookup of a record of a cut-short write beside it. No
// readlink, no open of its folder, one read of the start of the file for
// the header, a small tag and the audio after it, and one of its end for
// the trailer and the footers before it.
TEST(ReadPath, ACombinedReadMakesOneCallPerPartOfTheFile)
{
    if (!StraceRuns())
        GTEST_SKIP() << "strace cannot run here";
    TempDir dir;
    const std::string song = TracedSong(dir);
    for (const std::size_t call : {std::size_t{0}, kSnapshotCall}) {
        SCOPED_TRACE(kCalls[call].first);
        const std::string trace = Trace(dir, song, call, "openat,readlink,pread64,newfstatat,close");
        // The calls from the open of the song to its close.
        const std::size_t open = trace.find("song.mp3\"");
        ASSERT_NE(open, std::string::npos) << trace;
        const std::size_t result = trace.find("= ", open) + 2;
        const std::string fd = trace.substr(result, trace.find('\n', open) - result);
        const std::size_t close = trace.find("close(" + fd + ")", open);
        ASSERT_NE(close, std::string::npos) << trace;
        const std::string read = trace.substr(open, close - open);
        EXPECT_EQ(CountOf(read, "readlink("), 0u) << read;
        EXPECT_EQ(CountOf(read, "openat("), 0u) << read;
        EXPECT_EQ(CountOf(read, ".kestrel-redo-"), 1u) << read;
        EXPECT_EQ(CountOf(read, "pread64("), 2u) << read;
        EXPECT_EQ(CountOf(trace, "song.mp3\""), 1u) << trace;
    }
}

} // namespace
} // namespace kestrel::test
