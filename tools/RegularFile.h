#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace kestrel::tool {

// A file that the tool reads itself (a song's tag regions, an image to
// attach): opened without blocking and taken only when it is a regular
// file, so that a FIFO without a writer or a device cannot hang a run.
// Throws kestrel::Error ("NAME: reason"): 53 missing, 70 not readable, 75
// no regular file. `flags` are added to the open's (O_NOFOLLOW: a link is
// not followed, error 75 for one).
class RegularFile {
public:
    explicit RegularFile(const std::string& name, int flags = 0);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    const struct stat& status() const { return status_; }
    std::int64_t size() const { return status_.st_size; }
    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    std::size_t ReadAt(std::int64_t offset, void* out, std::size_t count) const;

private:
    std::string name_;
    int fd_ = -1;
    struct stat status_ {};
};

} // namespace kestrel::tool
