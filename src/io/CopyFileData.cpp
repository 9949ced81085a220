#include "io/CopyFileData.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kestrel::modID3 {

namespace {

constexpr std::int64_t kBlockSize = std::int64_t{1} << 20;
constexpr std::int64_t kWriteBehind = std::int64_t{8} << 20;

[[noreturn]] void ThrowEndedEarly(const PosixFile& source)
{
    throw Error(kDeviceIOError, source.name() + ": the file ended while it was copied");
}

bool KernelCannotCopy(int err)
{
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF;
}

void CopyThroughBuffer(const PosixFile& source, std::int64_t from, const PosixFile& target, std::int64_t to,
                       std::int64_t count)
{
    std::vector<char> block(static_cast<std::size_t>(std::min(count, kBlockSize)));
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, block.size()));
        if (source.readAt(from, block.data(), want) != want)
            ThrowEndedEarly(source);
        target.writeAt(to, block.data(), want);
        from += static_cast<std::int64_t>(want);
        to += static_cast<std::int64_t>(want);
        count -= static_cast<std::int64_t>(want);
    }
}

// Copies in the kernel; false (nothing copied) where it cannot serve these
// two files (other file systems, an old kernel, special files).
bool CopyInKernel(const PosixFile& source, std::int64_t from, const PosixFile& target, std::int64_t to,
                  std::int64_t count)
{
    loff_t in = from, out = to;
    while (count > 0) {
        const ssize_t n = ::copy_file_range(source.fd(), &in, target.fd(), &out, static_cast<std::size_t>(count), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && KernelCannotCopy(errno) && in == from)
            return false;
        if (n < 0)
            ThrowFileError(errno, target.name());
        if (n == 0)
            ThrowEndedEarly(source);
        count -= n;
    }
    return true;
}

void CopyRange(const PosixFile& source, std::int64_t from, const PosixFile& target, std::int64_t to, std::int64_t count)
{
    bool inKernel = true;
    while (count > 0) {
        const std::int64_t chunk = std::min(count, kWriteBehind);
        inKernel = inKernel && CopyInKernel(source, from, target, to, chunk);
        if (!inKernel)
            CopyThroughBuffer(source, from, target, to, chunk);
        // The chunk starts on its way to the disk while the next one is
        // copied, so that the flush at the end has less to wait for. The
        // last one is left to that flush: started here, it would make the
        // file's final cut wait for its last page.
        if (count > chunk)
            (void)::sync_file_range(target.fd(), to, chunk, SYNC_FILE_RANGE_WRITE);
        from += chunk;
        to += chunk;
        count -= chunk;
    }
}

} // namespace

void CopyFileData(const PosixFile& source, std::int64_t from, const PosixFile& target, std::int64_t to,
                  std::int64_t count, bool skipHoles)
{
    if (!skipHoles) {
        CopyRange(source, from, target, to, count);
        return;
    }
    const std::int64_t shift = to - from;
    const std::int64_t end = from + count;
    while (from < end) {
        off_t data = ::lseek(source.fd(), from, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                return;  // only a hole is left
            data = from; // no hole support: all of it is data
        }
        if (data >= end)
            return;
        off_t hole = ::lseek(source.fd(), data, SEEK_HOLE);
        if (hole < 0 || hole > end)
            hole = end;
        CopyRange(source, data, target, data + shift, hole - data);
        from = hole;
    }
}

} // namespace kestrel::modID3
