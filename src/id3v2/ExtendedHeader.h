#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::id3v2 {

// The extended header that may follow the tag header. Kestrel reads past it
// and never writes one back: its CRC would no longer match the frames.
//
// The bytes it occupies at the start of `body` (the tag after its header,
// unsynchronisation undone); nothing when they do not form one. ID3v2.3
// gives its size without its own four bytes (6, or 10 with a CRC); ID3v2.4
// gives a syncsafe size that counts itself, followed by a flag byte count.
std::optional<std::size_t> ExtendedHeaderLength(std::span<const std::uint8_t> body, std::uint8_t major);

} // namespace kestrel::id3v2
