/*
 * Reads a byte range from a file only if the file is still the one seen earlier. The identity is
 * compared before and after the read, and the bytes just ahead of the range must match those the
 * caller remembers. All of this goes through one descriptor, so a rename over the name in between
 * cannot mix two files.
 */
#include "io/UnchangedFileRange.h"

#include <kestrel/Error.h>

#include <algorithm>

#include "io/PosixFile.h"

namespace kestrel::modID3 {

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

[[noreturn]] void ThrowChanged(const std::string& name, const char* what)
{
    throw Error(kPathFileAccessError,
                "Path/File access error: " + name + " changed since its tag was read (" + what + ")");
}

FileIdentity CurrentIdentity(const PosixFile& file)
{
    struct stat status {};
    // Asks the kernel each time: the status kept by a file opened for reading dates from its open
    // and would not show a later write.
    if (::fstat(file.fd(), &status) != 0)
        ThrowFileError(errno, file.name());
    return IdentityOf(status);
}

} // namespace

FileIdentity IdentityOf(const struct stat& status)
{
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_size), status.st_mtim, status.st_ctim};
}

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
           SameTime(a.changed, b.changed);
}

ByteString ReadUnchangedRange(const std::string& name, const FileIdentity& identity, std::int64_t offset,
                              std::span<const std::uint8_t> head, std::size_t length)
{
    const PosixFile file(name, PosixFile::Mode::Read);
    if (!(CurrentIdentity(file) == identity))
        ThrowChanged(name, "another file or another version of it");
    ByteString held(head.size());
    // The sizes are compared first, so a short read is refused before its contents are looked at.
    // With an empty head both tests pass.
    if (file.readAt(offset, held.data(), held.size()) != held.size() ||
        !std::equal(head.begin(), head.end(), held.begin()))
        ThrowChanged(name, "the frame is no longer where it was");
    ByteString bytes(length);
    // The wanted bytes start right after the head: with offset 100 and a head of 10 bytes, at 110.
    const auto dataOffset = offset + static_cast<std::int64_t>(head.size());
    if (file.readAt(dataOffset, bytes.data(), bytes.size()) != bytes.size())
        ThrowChanged(name, "it ends sooner");
    // A write during the read shows in the times.
    if (!(CurrentIdentity(file) == identity))
        ThrowChanged(name, "written while its data was read");
    return bytes;
}

} // namespace kestrel::modID3
