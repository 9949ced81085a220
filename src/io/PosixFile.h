#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace kestrel {

// An open file descriptor that closes itself. Failures throw kestrel::Error
// with the error number of design (53 not found, 70 permission denied, ...).
class PosixFile {
public:
    enum class Mode { Read, ReadWrite, Write };

    PosixFile() = default;
    PosixFile(const std::string& name, Mode mode);
    // Takes over an open descriptor; `name` is for messages only.
    PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~PosixFile();
    PosixFile(PosixFile&& other) noexcept;
    PosixFile& operator=(PosixFile&& other) noexcept;
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // For a file opened for reading, as the open found it: one read of a
    // file takes one status. Otherwise as the file stands now.
    std::int64_t size() const;
    // The status of a file opened for reading, taken at the open; nullptr
    // for one opened otherwise (or taken over as a descriptor).
    const struct stat* openStatus() const { return hasOpenStatus_ ? &openStatus_ : nullptr; }
    // Reads up to count bytes at offset; returns how many were read (fewer at end of file).
    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) const;
    // Writes all count bytes at offset.
    void writeAt(std::int64_t offset, const void* buffer, std::size_t count) const;
    void sync() const;
    void close();
    // Gives up the descriptor without closing it.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        hasOpenStatus_ = false;
        return fd;
    }

private:
    int fd_ = -1;
    std::string name_;
    struct stat openStatus_ {};
    bool hasOpenStatus_ = false;
};

// The file opened for reading, for operations that read it several times;
// nothing when it cannot be opened (the operations by name then report why)
// or when the name is blank, which the ID3v2 read takes for no file.
std::optional<PosixFile> OpenForReading(const std::string& name);

// Throws kestrel::Error for errno, naming the file.
[[noreturn]] void ThrowFileError(int err, const std::string& name);
// Refuses, before anything is written, a write that would end past the
// process's file size limit (RLIMIT_FSIZE) and so stop half way: error 57.
void CheckFileSizeLimit(const std::string& name, std::int64_t end);
// Length of a regular file; throws for a missing file, a folder or a bad name.
std::int64_t RegularFileLength(const std::string& name);

} // namespace kestrel
