/*
 * Maps a parsed tag header to the public extent: empty, unreadable, or a tag with its complete
 * size.
 */
#include <kestrel/TagExtents.h>

#include "id3v2/TagHeader.h"

namespace kestrel {

ID3v2Extent ID3v2ExtentOf(std::span<const std::uint8_t> header)
{
    const id3v2::ParsedHeader parsed = id3v2::ParseTagHeader(header);
    switch (parsed.form) {
    case id3v2::HeaderForm::None:
        return {};
    case id3v2::HeaderForm::Invalid:
        // Invalid means a full header with the magic was seen, so header[3] exists; parsed.header
        // was not filled.
        return {ID3v2Extent::Form::Unreadable, header[3], false, static_cast<std::int64_t>(kID3v2HeaderSize)};
    case id3v2::HeaderForm::Valid:
        break;
    }
    return {ID3v2Extent::Form::Tag, parsed.header.major, parsed.header.hasFooter(),
            static_cast<std::int64_t>(parsed.header.completeSize())};
}

} // namespace kestrel
