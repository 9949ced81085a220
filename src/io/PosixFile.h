#pragma once

#include <array>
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
    // For a file opened for reading: its own name was no symbolic link, so
    // the folder part of the name is the folder that holds it.
    bool openedWithoutLink() const { return hasOpenStatus_ && !throughLink_; }
    // Reads up to count bytes at offset; returns how many were read (fewer at end of file).
    // A file opened for reading reads its first kHeadSize and its last
    // kTailSize bytes once each, on the first read that lies within them,
    // and serves every later one there from that copy: the ID3v2 header,
    // a small tag and the audio after it are then one read, the ID3v1
    // trailer and the footers before it another. Not for use by two
    // threads at once.
    std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) const;
    static constexpr std::size_t kHeadSize = 4096;
    static constexpr std::size_t kTailSize = 512;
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
        head_.read = false;
        tail_.read = false;
        return fd;
    }

private:
    // A copy of the bytes of the file at one place, read on first use.
    template <std::size_t N> struct Held {
        std::array<std::uint8_t, N> bytes;
        std::size_t count = 0; // bytes read
        bool read = false;
    };
    // Serves `count` bytes at `at` within `held`, which holds up to N bytes
    // from `start` (the file as its open found it).
    template <std::size_t N>
    std::size_t readHeld(Held<N>& held, std::int64_t start, std::int64_t at, void* buffer, std::size_t count) const;
    void moveFrom(PosixFile& other) noexcept;

    int fd_ = -1;
    std::string name_;
    struct stat openStatus_ {};
    bool hasOpenStatus_ = false;
    bool throughLink_ = false;
    mutable Held<kHeadSize> head_;
    mutable Held<kTailSize> tail_;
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
