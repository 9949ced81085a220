#pragma once

#include <kestrel/APETag.h>

#include <optional>
#include <span>
#include <string_view>

namespace kestrel::trailing {

// The items of an APE tag, each: the value's size and the item's flags
// (little-endian; bit 0 read-only, bits 1-2 the type), the key and a NUL,
// the value.

// The tag of `block` (its whole extent: header, items, footer); nothing
// when it is malformed: a header that the footer announces but that is not
// there or disagrees, an item count or item size that the items' bytes
// cannot hold, a key that is not 2 to 255 printable ASCII characters.
std::optional<APETag> ParseAPETag(std::span<const std::uint8_t> block);
// Header, items and footer of an APEv2 tag of these items, with the
// tag's read-only flag in both when asked.
ByteString RenderAPETag(const std::vector<APEItem>& items, bool readOnly = false);

// A key that APEv2 allows (and mutagen writes): 2 to 255 characters in
// 0x20..0x7E, none of "ID3", "TAG", "OggS", "MP+".
bool IsAllowedAPEKey(std::string_view key);
// Keys compare without regard to the case of ASCII letters.
bool SameAPEKey(std::string_view a, std::string_view b);

} // namespace kestrel::trailing
