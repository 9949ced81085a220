#include "FileTimes.h"

#include <kestrel/Error.h>
#include <kestrel/SymbolicLinks.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

[[noreturn]] void NotKept(const std::string& file, std::int32_t number, const std::string& why)
{
    throw Error(number, file + ": written, but its times could not be kept (" + why + ")");
}

} // namespace

// The name is opened again, so it may stand for another file by now: a
// name that was no link is opened without following one, a link only under
// the library's rule for links, and only a file of the owner of the one
// read takes the times.
void KeepTimes(const std::string& file, const struct stat& before)
{
    struct stat link {};
    const bool isLink = ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink)
        CheckSymbolicLinks(file);
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (isLink ? 0 : O_NOFOLLOW));
    if (fd < 0 && errno == ELOOP && !isLink)
        NotKept(file, kPathFileAccessError, "another file is there now");
    if (fd < 0)
        NotKept(file, ErrorNumberFromErrno(errno), "it could not be opened");
    struct stat now {};
    const bool same = ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_uid == before.st_uid;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    const int err = !same ? 0 : ::futimens(fd, times) == 0 ? 0 : errno;
    ::close(fd);
    if (!same)
        NotKept(file, kPathFileAccessError, "another file is there now");
    if (err != 0)
        NotKept(file, ErrorNumberFromErrno(err), "they could not be set");
}

bool TimesMoved(const struct stat& before, const struct stat& after)
{
    // Both parts count: two writes within one second differ only in the nanoseconds.
    return before.st_mtim.tv_sec != after.st_mtim.tv_sec || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
}

} // namespace kestrel::tool
