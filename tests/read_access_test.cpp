// Reading a file must not look like writing it: a file opened for writing
// reports IN_CLOSE_WRITE when it is closed, and music-library watchers
// rescan every file that does.
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

#include "support/Fixtures.h"

namespace kestrel {
namespace {

using test::TempDir;

// Collects the write events of one file while it lives.
class WriteWatch {
public:
    explicit WriteWatch(const std::string& name) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 || ::inotify_add_watch(fd_, name.c_str(), IN_CLOSE_WRITE | IN_MODIFY) < 0)
            throw std::runtime_error("no inotify watch on " + name);
    }
    ~WriteWatch() { ::close(fd_); }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    // The number of write events since the last call.
    int Writes()
    {
        alignas(inotify_event) char buffer[4096];
        int writes = 0;
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & (IN_CLOSE_WRITE | IN_MODIFY))
                    ++writes;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    int fd_;
};

TEST(ReadAccess, ReadsNeverOpenTheFileForWriting)
{
    TempDir dir;
    const std::string file = dir.file("tagged.mp3");
    test::MakeMp3(file, {.lameArgs = "-b 128 --tt Title --ta Artist --add-id3v2"});

    struct Case {
        const char* name;
        std::function<std::int32_t(ID3Tag&)> read;
        std::int32_t result; // with the MPEG analysis, its result comes last
    };
    const Case cases[] = {
        {"GetID3v1Tag", [&](ID3Tag& t) { return t.GetID3v1Tag(file, true); }, 0},
        {"GetID3v2Tag", [&](ID3Tag& t) { return t.GetID3v2Tag(file, true); }, 0},
        {"GetID3v1v2Tag", [&](ID3Tag& t) { return t.GetID3v1v2Tag(file, true); }, 0},
        {"GetMP3Info", [&](ID3Tag& t) { return t.GetMP3Info(file); }, 0},
    };
    WriteWatch watch(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ID3Tag tag;
        EXPECT_EQ(c.read(tag), c.result);
        EXPECT_EQ(watch.Writes(), 0);
    }

    // The watch does see a write.
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v1v2Tag(file), 2);
    tag.TitleV1("Other");
    tag.SetFrameV2("TIT2", Value("Other"));
    ASSERT_EQ(tag.UpdateID3v1v2Tag(file), 0);
    EXPECT_GT(watch.Writes(), 0);
}

} // namespace
} // namespace kestrel
