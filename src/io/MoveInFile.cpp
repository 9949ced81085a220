#include "io/MoveInFile.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kestrel::modID3 {

namespace {

constexpr std::int64_t kChunk = 1 << 20;

// Copies count bytes at `from` to `to` within the file, in chunks taken from
// the end when the bytes move back (to > from) and from the start when they
// move forward, so that no chunk is written over before it was read.
void MoveBytes(const PosixFile& file, std::int64_t from, std::int64_t to, std::int64_t count)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kChunk, std::max<std::int64_t>(count, 1))));
    for (std::int64_t done = 0; done < count;) {
        const std::int64_t n = std::min<std::int64_t>(kChunk, count - done);
        const std::int64_t at = to > from ? count - done - n : done;
        if (file.readAt(from + at, buffer.data(), static_cast<std::size_t>(n)) != static_cast<std::size_t>(n))
            throw Error(kDeviceIOError, file.name() + ": the file grew shorter while its audio was moved");
        file.writeAt(to + at, buffer.data(), static_cast<std::size_t>(n));
        done += n;
    }
}

} // namespace

void MoveInFile(const LockedFile& target, std::int64_t OldTagSize, const ByteString& NewTag)
{
    const PosixFile& file = target.file();
    const std::int64_t length = target.length();
    const auto newTagSize = static_cast<std::int64_t>(NewTag.size());
    const std::int64_t rest = length - OldTagSize;
    const std::int64_t newLength = newTagSize + rest;
    if (newLength > length) {
        CheckFileSizeLimit(target.path(), newLength);
        // The blocks are taken before the audio moves: a full disk fails
        // here, the file as it was (its length too).
        if (const int err = ::posix_fallocate(file.fd(), length, newLength - length); err != 0) {
            // Back to its length: the zeros of a reservation cut short go.
            const bool restored = ::ftruncate(file.fd(), length) == 0;
            ThrowFileError(err, restored ? target.path() : target.path() + " (left longer, by zero bytes at its end)");
        }
        MoveBytes(file, OldTagSize, newTagSize, rest);
        file.writeAt(0, NewTag.data(), NewTag.size());
    } else {
        MoveBytes(file, OldTagSize, newTagSize, rest);
        file.writeAt(0, NewTag.data(), NewTag.size());
        if (::ftruncate(file.fd(), newLength) != 0)
            ThrowFileError(errno, target.path());
    }
    file.sync();
}

} // namespace kestrel::modID3
