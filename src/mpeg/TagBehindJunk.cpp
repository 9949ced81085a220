/*
 * Searches bytes for an ID3v2 header anywhere but at their start, leaving the header parser to
 * reject chance matches of the three letters.
 */
#include "mpeg/TagBehindJunk.h"

#include <string_view>

#include "id3v2/TagHeader.h"

namespace kestrel::modMP3Info {

std::optional<TagBehindJunk> FindTagBehindJunk(std::span<const std::uint8_t> bytes, std::int64_t room)
{
    constexpr std::string_view kMagic = "ID3";
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const std::string_view text(begin, bytes.size());
    for (std::size_t at = text.find(kMagic, 1); at != std::string_view::npos; at = text.find(kMagic, at + 1)) {
        const id3v2::ParsedHeader header = id3v2::ParseTagHeader(bytes.subspan(at));
        if (header.form != id3v2::HeaderForm::Valid)
            continue;
        const auto size = static_cast<std::int64_t>(header.header.completeSize());
        // With a room of 1000, a 300-byte tag at 700 just fits; at 701 it is passed over and the
        // search goes on.
        if (static_cast<std::int64_t>(at) + size <= room)
            return TagBehindJunk{static_cast<std::int64_t>(at), size};
    }
    return std::nullopt;
}

} // namespace kestrel::modMP3Info
