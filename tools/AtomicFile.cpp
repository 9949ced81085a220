/*
 * Replaces a file by writing a temporary one beside it and renaming that over the name. TempFile
 * owns the descriptor and the name, so each early return closes and unlinks what was made. The
 * order matters: write, set the mode, sync, close, rename, and then Keep.
 */
#include "AtomicFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

// A temporary file that is removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string pattern) : name_(std::move(pattern))
    {
        // mkstemp writes the chosen name over the X's in name_, so name_ must be the writable
        // copy.
        fd_ = ::mkstemp(name_.data());
        created_ = fd_ >= 0;
    }
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_ && !kept_)
            ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

bool WriteAll(int fd, const ByteString& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mask can be read just by setting it, so it is put back at once. A mask of 022 gives 0644,
// where mkstemp would leave 0600.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::int32_t WriteFileAtomically(const std::string& name, const ByteString& bytes, std::string& message)
{
    const auto fail = [&](const char* what) {
        // Saved first, since building the message may change errno.
        const int err = errno;
        message = std::string(what) + ": " + std::strerror(err);
        return ErrorNumberFromErrno(err);
    };
    TempFile temp(name + ".XXXXXX");
    if (!temp.open())
        return fail("cannot create a file beside it");
    if (!WriteAll(temp.fd(), bytes) || ::fchmod(temp.fd(), NewFileMode()) != 0 || ::fsync(temp.fd()) != 0)
        return fail("cannot write");
    if (!temp.Close())
        return fail("cannot write");
    if (::rename(temp.name().c_str(), name.c_str()) != 0)
        return fail("cannot rename the new file into place");
    // After the rename the temporary name is gone, so the destructor has nothing to unlink.
    temp.Keep();
    return 0;
}

} // namespace kestrel::tool
