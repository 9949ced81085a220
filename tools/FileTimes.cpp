/*
 * Puts a file's access and modification times back after a write, and compares the modification
 * times of two statuses.
 */
#include "FileTimes.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <fcntl.h>

namespace kestrel::tool {

void KeepTimes(const std::string& file, const struct stat& before)
{
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0)
        throw Error(ErrorNumberFromErrno(errno), file + ": written, but its times could not be kept");
}

bool TimesMoved(const struct stat& before, const struct stat& after)
{
    // Both parts count: two writes within one second differ only in the nanoseconds.
    return before.st_mtim.tv_sec != after.st_mtim.tv_sec || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
}

} // namespace kestrel::tool
