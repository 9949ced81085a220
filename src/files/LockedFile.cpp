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

std::string ResolvedPath(const std::string& name)
{
    if (name.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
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
    const std::string path = ResolvedPath(FileName);
    const std::size_t slash = path.find_last_of('/');
    folderPath_ = slash == 0 ? "/" : path.substr(0, slash);
    name_ = path.substr(slash + 1);
    folder_ = PosixFile(OpenFolder(folderPath_), folderPath_);

    for (int round = 0;; ++round) {
        // O_NOFOLLOW: a symbolic link put in the place of the resolved name
        // is refused, never followed out of the folder.
        const int fd = ::openat(folder(), name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            ThrowFileError(errno, path);
        file_ = PosixFile(fd, path);
        if (::fstat(fd, &status_) != 0)
            ThrowFileError(errno, path);
        if (!S_ISREG(status_.st_mode))
            throw Error(kPathFileAccessError, path + ": not a regular file");
        while (::flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                ThrowFileError(errno, path);
        // While this waited, another write may have renamed a new file over
        // the name: then that one is the file to write.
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
