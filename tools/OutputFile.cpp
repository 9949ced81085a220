#include "OutputFile.h"

#include <kestrel/Error.h>
#include <kestrel/SymbolicLinks.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A new file, or one that is there and no regular file (a device, a FIFO
// with a reader); -1 with errno EEXIST for a regular file that is there.
int OpenWithoutOverwrite(const std::string& name, int follow)
{
    const int fd = ::open(name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return -1;
    if (S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return -1;
    }
    return ::open(name.c_str(), kFlags | follow);
}

// The link rule of the library's writes (CheckSymbolicLinks) for a name
// that the tool writes itself: 0, or 70 with the link in `message`.
std::int32_t CheckLinks(const std::string& name, std::string& message)
{
    try {
        CheckSymbolicLinks(name);
        return 0;
    } catch (const Error& e) {
        message = e.what();
        return e.number();
    }
}

std::int32_t Failure(int err, std::string& message)
{
    message = std::strerror(err);
    return ErrorNumberFromErrno(err);
}

// The refusal of a regular file that is there.
std::int32_t Exists(std::string& message)
{
    message = "the file exists (--force writes over it)";
    return kPathFileAccessError;
}

} // namespace

int FollowFlag(const std::string& name)
{
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? 0 : O_NOFOLLOW;
}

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

std::int32_t WriteOutputFile(const std::string& name, const ByteString& bytes, bool overwrite, std::string& message)
{
    const auto fail = [&](int err) { return Failure(err, message); };
    // Judged before the check: a link that comes after it is not followed.
    const int follow = FollowFlag(name);
    if (const std::int32_t r = CheckLinks(name, message); r != 0)
        return r;
    const int fd = overwrite ? ::open(name.c_str(), kFlags | follow | O_CREAT | O_TRUNC, 0666)
                             : OpenWithoutOverwrite(name, follow);
    if (fd < 0) {
        if (errno == EEXIST)
            return Exists(message);
        return fail(errno);
    }
    // Opened; from here on a pipe or terminal may make the writer wait.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    const bool written = WriteAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0 && written)
        return fail(errno);
    return written ? 0 : fail(err);
}

std::int32_t CheckOutputFile(const std::string& name, bool overwrite, std::string& message)
{
    const auto fail = [&](int err) { return Failure(err, message); };
    if (const std::int32_t r = CheckLinks(name, message); r != 0)
        return r;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && !overwrite)
            return Exists(message);
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : fail(errno);
    }
    if (errno != ENOENT)
        return fail(errno);
    // A new file: the nearest of its folders that is there must take it
    // (MakeFoldersOf makes the others).
    std::filesystem::path folder = std::filesystem::path(name).parent_path();
    while (!folder.empty() && ::stat(folder.c_str(), &st) != 0 && errno == ENOENT)
        folder = folder.parent_path();
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return fail(ENOTDIR);
    return ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : fail(errno);
}

std::int32_t MakeFoldersOf(const std::string& name, std::string& message)
{
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return 0;
    if (const std::int32_t r = CheckLinks(name, message); r != 0)
        return r;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        message = folder.string() + ": " + ec.message();
        return ErrorNumberFromErrno(ec.value());
    }
    return 0;
}

} // namespace kestrel::tool
