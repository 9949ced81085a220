#include "io/LockedFile.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "io/CopyBack.h"
#include "io/ResolveName.h"

namespace kestrel::modID3 {

namespace {

// Rounds of waiting for the lock of a file that another write renamed over
// the name meanwhile; each round is another file, so this never spins.
constexpr int kRenamedRounds = 64;

// The path of the folder that an open descriptor holds, as the kernel keeps
// it (one readlink); the path as walked where /proc is not there.
std::string FolderPath(int fd, const std::string& walked)
{
    std::string path(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), path.data(), path.size());
    if (n > 0 && static_cast<std::size_t>(n) < path.size() && path[0] == '/') {
        path.resize(static_cast<std::size_t>(n));
        return path;
    }
    return walked.empty() ? "." : walked;
}

// The folder reached by O_PATH, opened for reading where it may be read (its
// flush needs that); one that can only be searched and written stays O_PATH,
// which serves the *at calls.
PosixFile ReadableFolder(PosixFile walked)
{
    const int fd = ::openat(walked.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return walked;
    return PosixFile(fd, walked.name());
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

LockedFile::LockedFile(const std::string& FileName, const WriteConditions& conditions)
{
    for (int round = 0;; ++round) {
        ResolvedName resolved = ResolveName(FileName);
        if (!S_ISREG(resolved.status.st_mode))
            throw Error(kPathFileAccessError, FileName + ": not a regular file");
        // By its name in the folder held, never following: a link that took
        // the name since it was looked at fails (ELOOP) and is looked at
        // again, as is another file there.
        const int fd = ::openat(resolved.folder.fd(), resolved.name.c_str(),
                                O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ELOOP)
            ThrowFileError(errno, FileName);
        if (fd >= 0) {
            file_ = PosixFile(fd, FileName);
            if (::fstat(fd, &status_) != 0)
                ThrowFileError(errno, FileName);
        }
        if (fd >= 0 && SameFile(status_, resolved.status)) {
            while (::flock(fd, LOCK_EX) != 0)
                if (errno != EINTR)
                    ThrowFileError(errno, FileName);
            folderPath_ = FolderPath(resolved.folder.fd(), resolved.folderPath);
            folder_ = ReadableFolder(std::move(resolved.folder));
            name_ = resolved.name;
            file_ = PosixFile(file_.release(), folderPath_ == "/" ? "/" + name_ : folderPath_ + "/" + name_);
            // The name must stand for the file locked: while this waited for
            // the lock, another write may have renamed a new file over it,
            // and then that one is the file to write.
            struct stat now {};
            if (::fstatat(folder(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, status_))
                break;
        }
        if (round == kRenamedRounds)
            throw Error(kPathFileAccessError, FileName + ": the file keeps being replaced");
    }
    if (conditions.read)
        CheckSameWriter(*conditions.read, status_, path());
    FinishCopyBack(*this);
    Restat();
}

void LockedFile::Restat()
{
    if (::fstat(file_.fd(), &status_) != 0)
        ThrowFileError(errno, path());
}

} // namespace kestrel::modID3
