/*
 * Tells by one stat call whether a name, symbolic links followed, leads to anything, folders
 * included.
 */
#include "files/modID3.h"

#include <sys/stat.h>

namespace kestrel::modID3 {

bool FileExists(const std::string& FileName)
{
    if (FileName.empty())
        return false;
    struct stat st {};
    return ::stat(FileName.c_str(), &st) == 0;
}

} // namespace kestrel::modID3
