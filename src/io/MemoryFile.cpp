/*
 * Copies the bytes to offset 0 of a new memfd, whose memory the kernel frees after its last use
 * ends.
 */
#include "io/MemoryFile.h"

#include <cerrno>
#include <sys/mman.h>

namespace kestrel {

PosixFile MemoryFile(std::span<const std::uint8_t> bytes, const std::string& name)
{
    const int fd = ::memfd_create("kestrel-bytes", MFD_CLOEXEC);
    if (fd < 0)
        ThrowFileError(errno, name);
    PosixFile file(fd, name);
    file.writeAt(0, bytes.data(), bytes.size());
    return file;
}

} // namespace kestrel
