/*
 * Wraps a POSIX descriptor for reading and writing at explicit offsets, and turns failed system
 * calls into Error. A file opened in Read mode keeps the fstat of its open, and size() and readAt
 * work from that status instead of asking the kernel again. Small reads near either end go through
 * two buffers filled on first use, while the others go straight to pread. Moving takes the
 * descriptor, the status and the filled buffers along, and closing drops what the buffers hold.
 */
#include "io/PosixFile.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrel {

// Several errno values share one number, so the caller can tell them apart only by the strerror
// text that ThrowFileError adds. An errno with no case here, such as EMFILE or EISDIR, becomes
// kPathFileAccessError.
std::int32_t ErrorNumberFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return kBadFileName;
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDeviceIOError;
    default:
        return kPathFileAccessError;
    }
}

void ThrowFileError(int err, const std::string& name)
{
    throw Error(ErrorNumberFromErrno(err), name + ": " + std::strerror(err));
}

void CheckFileSizeLimit(const std::string& name, std::int64_t end)
{
    struct rlimit limit {};
    // A limit that cannot be read counts as none. An end equal to the limit passes: with a limit
    // of 1000000, an end of 1000000 is accepted and 1000001 throws.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(end) > limit.rlim_cur)
        ThrowFileError(EFBIG, name);
}

std::int64_t RegularFileLength(const std::string& name)
{
    if (name.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        ThrowFileError(errno, name);
    if (!S_ISREG(st.st_mode))
        throw Error(kPathFileAccessError, name + ": not a regular file");
    return st.st_size;
}

namespace {

int OpenFlags(PosixFile::Mode mode)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below as no regular file. For regular files the flag has no effect.
    const int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case PosixFile::Mode::Read:
        return flags | O_RDONLY;
    case PosixFile::Mode::ReadWrite:
        return flags | O_RDWR;
    case PosixFile::Mode::Write:
        return flags | O_WRONLY;
    }
    return flags;
}

// Up to count bytes at offset: fewer only at the end of the file.
std::size_t ReadFully(int fd, const std::string& name, std::int64_t offset, void* buffer, std::size_t count)
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // One pread may return less than asked without being at the end, so the loop goes on until
    // count is reached or pread returns 0. With count 100 and 60 bytes read first, the next call
    // asks for 40 bytes at offset + 60. A call interrupted by a signal is repeated from the same
    // place.
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, count - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(errno, name);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The bytes that `from` held, if any, go to `to`; `from` holds none after.
template <class Held> void TakeHeld(Held& to, Held& from)
{
    to.read = std::exchange(from.read, false);
    to.count = from.count;
    // The arrays have no initial values, so they are copied only when filled, and only the part
    // that was read.
    if (to.read)
        std::memcpy(to.bytes.data(), from.bytes.data(), to.count);
}

} // namespace

PosixFile::PosixFile(const std::string& name, Mode mode) : name_(name)
{
    if (name.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
    // A record of a write cut short beside the file is left to the next
    // write: a read never writes.
    // A read tries the name as no link first: PendingCopy then finds the
    // folder that holds the file from the name alone.
    if (mode == Mode::Read) {
        fd_ = ::open(name.c_str(), OpenFlags(mode) | O_NOFOLLOW);
        // With O_NOFOLLOW, open fails with ELOOP when the last component is a symbolic link. This
        // must be noted before the next open overwrites errno.
        throughLink_ = fd_ < 0 && errno == ELOOP;
    }
    // The first open for the writing modes, and the second try for a read whose first one failed.
    // This one follows links, and its errno is the one reported.
    if (fd_ < 0)
        fd_ = ::open(name.c_str(), OpenFlags(mode));
    if (fd_ < 0)
        ThrowFileError(errno, name);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The destructor does not run for an object whose constructor throws, so the descriptor
        // has to be closed here.
        close();
        throw Error(kPathFileAccessError, name + ": not a regular file");
    }
    if (mode == Mode::Read) {
        openStatus_ = st;
        hasOpenStatus_ = true;
    }
}

PosixFile::~PosixFile()
{
    close();
}

PosixFile::PosixFile(PosixFile&& other) noexcept
{
    moveFrom(other);
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    // Moving an object onto itself would otherwise close the descriptor it is about to take. The
    // old descriptor is closed first because moveFrom overwrites fd_ without looking at it.
    if (this != &other) {
        close();
        moveFrom(other);
    }
    return *this;
}

void PosixFile::moveFrom(PosixFile& other) noexcept
{
    fd_ = other.fd_;
    name_ = std::move(other.name_);
    openStatus_ = other.openStatus_;
    hasOpenStatus_ = other.hasOpenStatus_;
    throughLink_ = other.throughLink_;
    TakeHeld(head_, other.head_);
    TakeHeld(tail_, other.tail_);
    // Two objects with the same descriptor would close it twice, the second time perhaps after the
    // number was given to another file.
    other.fd_ = -1;
    other.hasOpenStatus_ = false;
}

std::int64_t PosixFile::size() const
{
    if (hasOpenStatus_)
        return openStatus_.st_size;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        ThrowFileError(errno, name_);
    return st.st_size;
}

std::size_t PosixFile::readAt(std::int64_t offset, void* buffer, std::size_t count) const
{
    // For a file of 10000 bytes the head covers 0 to 4096 and the tail starts at 9488. Reading 10
    // bytes at 0 uses the head and 128 bytes at 9872 the tail, while 200 bytes at 4000 end at 4200
    // and go to pread. In a file of 300 bytes each read that ends within it is served by the head.
    if (hasOpenStatus_ && offset >= 0 && count > 0) {
        const std::int64_t size = openStatus_.st_size;
        const std::int64_t end = offset + static_cast<std::int64_t>(count);
        if (end <= std::min<std::int64_t>(size, kHeadSize))
            return readHeld(head_, 0, offset, buffer, count);
        const std::int64_t tailStart = std::max<std::int64_t>(size - std::int64_t{kTailSize}, 0);
        if (offset >= tailStart && end <= size)
            return readHeld(tail_, tailStart, offset, buffer, count);
    }
    return ReadFully(fd_, name_, offset, buffer, count);
}

// A file that shrank since its open holds fewer bytes, and the read ends
// there as a pread would.
template <std::size_t N>
std::size_t PosixFile::readHeld(Held<N>& held, std::int64_t start, std::int64_t at, void* buffer,
                                std::size_t count) const
{
    if (!held.read) {
        // A file shorter than the buffer is asked only for what it has: 300 bytes rather than
        // 4096. If the read throws, held.read stays false and the next call tries again.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(openStatus_.st_size - start, N));
        held.count = ReadFully(fd_, name_, start, held.bytes.data(), want);
        held.read = true;
    }
    const auto from = static_cast<std::size_t>(at - start);
    // The subtraction is done only when from lies below held.count, as these unsigned values would
    // wrap around otherwise.
    const std::size_t n = from < held.count ? std::min(count, held.count - from) : 0;
    if (n > 0)
        std::memcpy(buffer, held.bytes.data() + from, n);
    return n;
}

void PosixFile::writeAt(std::int64_t offset, const void* buffer, std::size_t count) const
{
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, in + done, count - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError(errno, name_);
        }
        done += static_cast<std::size_t>(n);
    }
}

void PosixFile::sync() const
{
    if (::fsync(fd_) != 0)
        ThrowFileError(errno, name_);
}

void PosixFile::close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    head_.read = false;
    tail_.read = false;
}

std::optional<PosixFile> OpenForReading(const std::string& name)
{
    if (name.find_first_not_of(' ') == std::string::npos)
        return std::nullopt;
    // Only Error becomes an empty result; other exceptions, such as std::bad_alloc, pass through.
    try {
        return PosixFile(name, PosixFile::Mode::Read);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace kestrel
