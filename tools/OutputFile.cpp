#include "OutputFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A new file, or one that is there and no regular file (a device, a FIFO
// with a reader); -1 with errno EEXIST for a regular file that is there.
int OpenWithoutOverwrite(const std::string& name)
{
    const int fd = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return -1;
    if (S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return -1;
    }
    return ::open(name.c_str(), kFlags);
}

bool WriteAll(int fd, const ByteString& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int32_t Failure(int err, std::string& message)
{
    message = std::strerror(err);
    return ErrorNumberFromErrno(err);
}

// The refusal of a regular file that is there.
std::int32_t Exists(std::string& message)
{
    message = "the file exists (--force writes over it)";
    return kPathFileAccessError;
}

} // namespace

std::int32_t WriteOutputFile(const std::string& name, const ByteString& bytes, bool overwrite, std::string& message)
{
    const auto fail = [&](int err) { return Failure(err, message); };
    const int fd = overwrite ? ::open(name.c_str(), kFlags | O_CREAT | O_TRUNC, 0666) : OpenWithoutOverwrite(name);
    if (fd < 0) {
        if (errno == EEXIST)
            return Exists(message);
        return fail(errno);
    }
    // Opened; from here on a pipe or terminal may make the writer wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    const bool written = WriteAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0 && written)
        return fail(errno);
    return written ? 0 : fail(err);
}

std::int32_t CheckOutputFile(const std::string& name, bool overwrite, std::string& message)
{
    const auto fail = [&](int err) { return Failure(err, message); };
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && !overwrite)
            return Exists(message);
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : fail(errno);
    }
    if (errno != ENOENT)
        return fail(errno);
    // A new file: its folder must be there and take it.
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : fail(errno);
}

} // namespace kestrel::tool
