#include "TagReads.h"

#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

FileOutcome EditID3v2(ID3Tag& tag, const std::string& file, const V2Edit& edit)
{
    if (const std::int32_t r = ReadID3v2(tag, file); r != 0)
        return Failed(file, r);
    if (std::optional<FileOutcome> stop = edit(tag))
        return std::move(*stop);
    if (const std::int32_t r = tag.UpdateID3v2Tag(file); r != 0)
        return Failed(file, r);
    return FileOutcome{FileOutcome::Kind::Changed, {}, {}};
}

} // namespace kestrel::tool
