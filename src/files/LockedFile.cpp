#include "files/LockedFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "files/CopyBack.h"

namespace kestrel::modID3 {

namespace {

// Rounds of waiting for the lock of a file that another write renamed over
// the name meanwhile; each round is another file, so this never spins.
constexpr int kRenamedRounds = 64;

// The path of the file that an open descriptor holds, as the kernel keeps
// it (one readlink); realpath of the name where /proc is not there.
std::string FinalPath(int fd, const std::string& name)
{
    std::string path(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
        path.resize(static_cast<std::size_t>(n));
        return path;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    if (!resolved)
        ThrowFileError(errno, name);
    return resolved.get();
}

// A folder that cannot be read can still be searched and written: then it
// is held by O_PATH, which serves the *at calls but not its own flush.
int OpenFolder(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        ThrowFileError(errno, path);
    return fd;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockedFile::LockedFile(const std::string& FileName)
{
    if (FileName.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
    for (int round = 0;; ++round) {
        // A symbolic link is followed: its target is the file written.
        const int fd = ::open(FileName.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            ThrowFileError(errno, FileName);
        file_ = PosixFile(fd, FileName);
        if (::fstat(fd, &status_) != 0)
            ThrowFileError(errno, FileName);
        if (!S_ISREG(status_.st_mode))
            throw Error(kPathFileAccessError, FileName + ": not a regular file");
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                ThrowFileError(errno, FileName);
        const std::string path = FinalPath(fd, FileName);
        const std::size_t slash = path.find_last_of('/');
        const std::string folderPath = slash == 0 ? "/" : path.substr(0, slash);
        if (!folder_.isOpen() || folderPath != folderPath_) {
            folderPath_ = folderPath;
            folder_ = PosixFile(OpenFolder(folderPath_), folderPath_);
        }
        name_ = path.substr(slash + 1);
        file_ = PosixFile(file_.release(), path);
        // The name must stand for the file locked: while this waited for the
        // lock, another write may have renamed a new file over it, and then
        // that one is the file to write.
        struct stat now {};
        if (::fstatat(folder(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, status_))
            break;
        if (round == kRenamedRounds)
            throw Error(kPathFileAccessError, path + ": the file keeps being replaced");
    }
    FinishCopyBack(*this);
    Restat();
}

void LockedFile::Restat()
{
    if (::fstat(file_.fd(), &status_) != 0)
        ThrowFileError(errno, path());
}

} // namespace kestrel::modID3
