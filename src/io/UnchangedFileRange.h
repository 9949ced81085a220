#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <sys/stat.h>

namespace kestrel::modID3 {

// What tells that a file is still the one a read saw: the same file
// (device, inode) with the same size and the same times of change.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    timespec modified{};
    timespec changed{};
};
FileIdentity IdentityOf(const struct stat& status);
bool operator==(const FileIdentity& a, const FileIdentity& b);

// The `length` bytes that follow `head` at `offset` in the file named, read
// through an open of its own: given only while the file is still the one of
// `identity`, before and after the read, and holds `head` at `offset`.
// Throws kestrel::Error otherwise (75, "changed since it was read"), or with
// the error of the open or the read; the open is closed on every path.
ByteString ReadUnchangedRange(const std::string& name, const FileIdentity& identity, std::int64_t offset,
                              std::span<const std::uint8_t> head, std::size_t length);

} // namespace kestrel::modID3
