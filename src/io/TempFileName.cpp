/*
 * Builds names for temporary files in TMPDIR, or in /tmp when that is unset or empty. The file is
 * created along with its name and left in place, empty, for the caller to use and remove.
 */
#include "io/modID3.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace kestrel::modID3 {

std::string TempPath()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = (dir && *dir) ? dir : "/tmp";
    if (path.back() != '/')
        path.push_back('/');
    return path;
}

std::string TempFileName(std::string Prefix)
{
    if (Prefix.size() < 3)
        Prefix.append(3 - Prefix.size(), '_');
    const std::string pattern = TempPath() + Prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the six X in place, hence the writable copy ending in a zero byte.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return std::string(name.data());
}

} // namespace kestrel::modID3
