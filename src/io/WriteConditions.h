#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace kestrel {
class PosixFile;
}

namespace kestrel::modID3 {

// The file that a client read, as fstat gave it through the descriptor read.
struct ReadFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;

    static ReadFile Of(const struct stat& st);
};

// What a write asks of the file it locks beyond being a regular file that
// the caller may write.
struct WriteConditions {
    // The file that the client last read by the name it now writes. When the
    // name stands for another file now, that one is written only when its
    // owner could have written the one read (CheckSameWriter).
    std::optional<ReadFile> read;
    // Tells whether a content may be written (read under the lock); none:
    // any content.
    bool (*content)(const PosixFile& file) = nullptr;
};

// Nothing when `now` is the file read. Another file there now is one that
// its owner put in place of the one read, which a write may go on with only
// when that owner could have written the file read: the same owner; the
// caller, in a file of one link (what a rename of the caller's own new file
// leaves, where a hard link that someone planted has two); or, where the
// file read was writable by its group, a member of that group. Otherwise
// error 75, the file changed.
void CheckSameWriter(const ReadFile& read, const struct stat& now, const std::string& path);

} // namespace kestrel::modID3
