/*
 * Opens a file for reading, accepts it only once fstat shows a regular file, and holds the
 * descriptor until destruction. ReadAt passes its own offset to pread, so calls share no file
 * position.
 */
#include "RegularFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

[[noreturn]] void Throw(int err, const std::string& name)
{
    throw Error(ErrorNumberFromErrno(err), name + ": " + std::strerror(err));
}

} // namespace

RegularFile::RegularFile(const std::string& name, int flags) : name_(name)
{
    fd_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
    // With O_NOFOLLOW, ELOOP is reported as a link; without it, it stays an ordinary open error.
    if (fd_ < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0)
        throw Error(kPathFileAccessError, name + ": a symbolic link, not followed");
    if (fd_ < 0)
        Throw(errno, name);
    // The destructor does not run when a constructor throws, so the failures below close the
    // descriptor themselves.
    if (::fstat(fd_, &status_) != 0) {
        // Saved first, since close may change errno.
        const int err = errno;
        ::close(fd_);
        Throw(err, name);
    }
    if (!S_ISREG(status_.st_mode)) {
        ::close(fd_);
        throw Error(kPathFileAccessError, name + ": not a regular file");
    }
}

RegularFile::~RegularFile()
{
    ::close(fd_);
}

std::size_t RegularFile::ReadAt(std::int64_t offset, void* out, std::size_t count) const
{
    std::size_t done = 0;
    // pread may return less than asked, so the loop goes on until count is reached or 0 marks the
    // end.
    while (done < count) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(out) + done, count - done, offset + std::int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Throw(errno, name_);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace kestrel::tool
