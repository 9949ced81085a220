/*
 * Answers questions about a path with stat, which follows symbolic links: a dangling link counts
 * as absent, and a failed call gives false.
 */
#include "io/modID3.h"

#include <sys/stat.h>

namespace kestrel::modID3 {

bool FileExists(const std::string& FileName)
{
    if (FileName.empty())
        return false;
    struct stat st {};
    return ::stat(FileName.c_str(), &st) == 0;
}

bool IsSpecialFile(const std::string& FileName)
{
    struct stat st {};
    return !FileName.empty() && ::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace kestrel::modID3
