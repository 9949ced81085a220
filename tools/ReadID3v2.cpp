#include "TagReads.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

std::int32_t ReadID3v2(ID3Tag& tag, const std::string& file)
{
    const std::int32_t r = tag.GetID3v2Tag(file);
    if (r == 1 || r == 2)
        return 0;
    return r == 0 ? kFileNotFound : r; // the ID3v2 read answers 0 for a missing file
}

} // namespace kestrel::tool
