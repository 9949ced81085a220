/*
 * Copies the given bytes into an anonymous memory file, whose size then bounds what can be read
 * back from its start.
 */
#include "files/MemoryFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <sys/mman.h>

namespace kestrel::modID3 {

MemoryFile::MemoryFile(const ByteString& content)
{
    const int fd = ::memfd_create("kestrel-tag", MFD_CLOEXEC);
    if (fd < 0)
        ThrowFileError(errno, "memory file");
    // This path resolves only while file_ keeps the descriptor open, and "self" means whichever
    // process looks it up.
    name_ = "/proc/self/fd/" + std::to_string(fd);
    file_ = PosixFile(fd, name_);
    file_.writeAt(0, content.data(), content.size());
}

ByteString MemoryFile::Read(std::int64_t count) const
{
    ByteString bytes(static_cast<std::size_t>(count));
    if (file_.readAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw Error(kDeviceIOError, name_ + ": shorter than expected");
    return bytes;
}

} // namespace kestrel::modID3
