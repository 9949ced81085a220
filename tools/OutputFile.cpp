#include "OutputFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

std::int32_t WriteOutputFile(const std::string& name, const ByteString& bytes, bool overwrite, std::string& message)
{
    const auto fail = [&](int err, const char* what) {
        message = std::string(what) + std::strerror(err);
        return ErrorNumberFromErrno(err);
    };
    const int fd = overwrite ? ::open(name.c_str(), kFlags | O_CREAT | O_TRUNC, 0666) : OpenWithoutOverwrite(name);
    if (fd < 0) {
        if (errno == EEXIST) {
            message = "the file exists (--force writes over it)";
            return kPathFileAccessError;
        }
        return fail(errno, "");
    }
    // Opened; from here on a pipe or terminal may make the writer wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err, "");
    }
    const bool written = WriteAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0 && written)
        return fail(errno, "");
    return written ? 0 : fail(err, "");
}

} // namespace kestrel::tool
