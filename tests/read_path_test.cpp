// The read operations open a file once: the combined reads share the open,
// as strace sees this test binary make them.
#include <gtest/gtest.h>

#include <kestrel/ID3Tag.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <string>

#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

constexpr const char* kReadFile = "KESTREL_READ_PATH_FILE";
constexpr const char* kReadCall = "KESTREL_READ_PATH_CALL";

using Call = std::function<std::int32_t(ID3Tag&, const std::string&)>;

const std::pair<const char*, Call> kCalls[] = {
    {"GetID3v1v2Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v1v2Tag(f, true); }},
    {"GetID3v1v2Tag", [](ID3Tag& t, const std::string& f) { return t.GetID3v1v2Tag(f); }},
    {"GetID3v2Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v2Tag(f, true); }},
    {"GetID3v1Tag with MPEG info", [](ID3Tag& t, const std::string& f) { return t.GetID3v1Tag(f, true); }},
    {"GetMP3Info", [](ID3Tag& t, const std::string& f) { return t.GetMP3Info(f); }},
};

// The child's part: one call on the file it is given, nothing without it.
TEST(ReadPath, OneCallOnAFile)
{
    const char* file = std::getenv(kReadFile);
    const char* call = std::getenv(kReadCall);
    if (!file || !call)
        GTEST_SKIP() << "run by ReadPath.EachReadOpensTheFileOnce";
    ID3Tag tag;
    kCalls[std::atoi(call)].second(tag, file);
}

TEST(ReadPath, EachReadOpensTheFileOnce)
{
    if (RunCommand("strace -o /dev/null true 2>/dev/null").status != 0)
        GTEST_SKIP() << "strace cannot run here";
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Title")).padding(100).build(),
                            AudioFrames(20), Trailer("Trailer title")}));
    const std::string log = dir.file("strace.log");
    for (std::size_t i = 0; i < std::size(kCalls); ++i) {
        SCOPED_TRACE(kCalls[i].first);
        const CommandResult r = RunCommand(
            std::string("ASAN_OPTIONS=detect_leaks=0 ") + kReadFile + "=" + ShellQuote(file) + " " + kReadCall + "=" +
            std::to_string(i) + " strace -f -qq -e trace=open,openat -o " + ShellQuote(log) + " /proc/" +
            std::to_string(::getpid()) + "/exe --gtest_filter=ReadPath.OneCallOnAFile > /dev/null 2>&1");
        ASSERT_EQ(r.status, 0);
        const Bytes text = ReadFile(log);
        const std::string trace(text.begin(), text.end());
        std::size_t opens = 0;
        for (std::size_t at = trace.find("song.mp3\""); at != std::string::npos; at = trace.find("song.mp3\"", at + 1))
            ++opens;
        EXPECT_EQ(opens, 1u) << trace;
    }
}

} // namespace
} // namespace kestrel::test
