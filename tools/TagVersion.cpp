/*
 * Looks at a file's first four bytes; one that cannot be opened or is shorter gives false.
 */
#include "TagVersion.h"

#include <fstream>

namespace kestrel::tool {

bool HoldsID3v24Tag(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    char header[4] = {};
    return in.read(header, sizeof header) && header[0] == 'I' && header[1] == 'D' && header[2] == '3' && header[3] == 4;
}

} // namespace kestrel::tool
