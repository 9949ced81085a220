/*
 * Forks a child that performs a tag write and kills it partway, leaving on disk what an
 * interrupted write leaves. The parent polls for the record file beside the song, and whether that
 * file outlives the kill is the result.
 */
#include "support/KilledWrites.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "io/CopyBack.h"
#include "io/WriteTag.h"

namespace kestrel::test {

bool KillOnceRecorded(const std::string& file, const std::function<void()>& write, int delayMicroseconds)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return false;
    // The name is built from the inode, so the file must exist before the write starts.
    const std::filesystem::path record = std::filesystem::path(file).parent_path() / modID3::CopyBackName(st.st_ino);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    // The child leaves by _exit even when the write throws, so it never returns into the caller's
    // code.
    if (child == 0) {
        try {
            write();
        } catch (...) {
        }
        ::_exit(0);
    }
    // waitpid returns 0 while the child runs, so a write that ends without leaving a record stops
    // the loop too.
    while (!std::filesystem::exists(record) && ::waitpid(child, nullptr, WNOHANG) == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::filesystem::exists(record);
}

bool KillDuringCopyBack(const std::string& file, std::int64_t oldTagSize, const Bytes& newTag, int delayMicroseconds)
{
    return KillOnceRecorded(
        file, [&] { modID3::WriteTag(file, oldTagSize, newTag); }, delayMicroseconds);
}

} // namespace kestrel::test
