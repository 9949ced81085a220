// ID3Tag::InPlaceWritesV2: a tag that changes size in a folder that takes
// no new file is written by moving the audio within the file read, and
// only that file; without it the write fails with 70 and changes nothing.
// Each case runs in a child process without the capabilities that let
// root write any folder, so that a folder of mode 0555 is closed to it.
#include <gtest/gtest.h>

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <cstdio>
#include <functional>
#include <linux/capability.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

// Drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this process.
bool DropFileCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const std::uint32_t dropped = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~dropped;
    data[0].permitted &= ~dropped;
    data[0].inheritable &= ~dropped;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Runs the check in a child without those capabilities; its message, empty
// when it held.
std::string InChild(const std::function<std::string()>& check)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        std::string message = DropFileCapabilities() ? std::string() : "capabilities not dropped";
        if (message.empty()) {
            try {
                message = check();
            } catch (const std::exception& e) {
                message = std::string("threw: ") + e.what();
            }
        }
        const bool sent = ::write(pipe[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? message : "the child failed";
}

const Bytes kAudio = AudioFrames(12);

Bytes Song()
{
    return Concat({ID3v23Tag({{"TIT2", TextBody("Short")}}, 64), kAudio});
}

// The audio after the tag is the song's, byte for byte.
bool KeepsAudio(const std::string& file)
{
    const Bytes bytes = ReadFile(file);
    return bytes.size() >= kAudio.size() &&
           Bytes(bytes.end() - static_cast<std::ptrdiff_t>(kAudio.size()), bytes.end()) == kAudio;
}

class InPlaceWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the folders are closed by dropping root's capabilities";
        folder = dir.file("album");
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        file = folder + "/song.mp3";
        WriteFile(file, Song());
    }
    void TearDown() override { ::chmod(folder.c_str(), 0755); }

    TempDir dir;
    std::string folder, file;
};

TEST_F(InPlaceWrites, GrowsAndShrinksWithinTheFileRead)
{
    const std::string longTitle(5000, 'x');
    const std::string message = InChild([&]() -> std::string {
        ::chmod(folder.c_str(), 0555);
        ID3Tag tag;
        tag.GetID3v2Tag(file);
        tag.SetFrameV2("TIT2", Value(longTitle));
        try {
            tag.UpdateID3v2Tag(file);
            return "grew without InPlaceWritesV2";
        } catch (const Error& e) {
            if (e.number() != kPermissionDenied || ReadFile(file) != Song())
                return std::string("refusal: ") + e.what();
        }
        tag.InPlaceWritesV2(true);
        if (tag.UpdateID3v2Tag(file) != 0 || tag.LastWriteV2() != "rewritten in place" || !KeepsAudio(file))
            return "grown: " + tag.LastWriteV2();
        ID3Tag again;
        again.GetID3v2Tag(file);
        if (again.GetFrameV2("TIT2").text() != longTitle)
            return "the grown tag does not read back";
        again.InPlaceWritesV2(true);
        if (again.RemoveID3v2Tag(file) != 0 || again.LastWriteV2() != "rewritten in place" || ReadFile(file) != kAudio)
            return "removed: " + again.LastWriteV2();
        return "";
    });
    EXPECT_EQ(message, "");
}

// Never on a file put in the place of the one read (by a user who could
// write the folder then), nor without a read: those fail as without it.
TEST_F(InPlaceWrites, OnlyTheFileRead)
{
    const std::string message = InChild([&]() -> std::string {
        ID3Tag swapped;
        swapped.InPlaceWritesV2(true);
        swapped.GetID3v2Tag(file);
        const std::string other = folder + "/other.mp3";
        WriteFile(other, Song());
        if (::rename(other.c_str(), file.c_str()) != 0)
            return "no swap";
        ::chmod(folder.c_str(), 0555);
        swapped.SetFrameV2("TIT2", Value(std::string(5000, 'y')));
        try {
            swapped.UpdateID3v2Tag(file);
            return "wrote the file swapped in: " + swapped.LastWriteV2();
        } catch (const Error& e) {
            if (e.number() != kPermissionDenied)
                return std::string("swapped: ") + e.what();
        }
        ID3Tag unread;
        unread.InPlaceWritesV2(true);
        unread.SetFrameV2("TIT2", Value(std::string(5000, 'z')));
        try {
            unread.UpdateID3v2Tag(file);
            return "wrote a file it did not read";
        } catch (const Error& e) {
            if (e.number() != kPermissionDenied)
                return std::string("unread: ") + e.what();
        }
        return ReadFile(file) == Song() ? "" : "the file changed";
    });
    EXPECT_EQ(message, "");
}

} // namespace
} // namespace kestrel::test
