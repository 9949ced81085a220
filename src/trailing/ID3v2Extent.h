#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <kestrel/TagExtents.h>

namespace kestrel::trailing {

// Where the MPEG stream starts after an ID3v2 tag ("ID3" header) and ends
// before one that has a footer ("3DI", ID3v2.4), as ffmpeg and the players
// built on it skip tags: wider than the tags Kestrel reads (any version but
// 0xFF, a footer wherever the flag is set), so that no tag's bytes are
// taken for audio.

// Bytes of the whole tag that this header opens, footer included; none
// when the bytes are no ID3v2 header.
std::optional<std::int64_t> ID3v2TagFromHeader(std::span<const std::uint8_t, kID3v2HeaderSize> bytes);
// Bytes of the whole tag, header included, that this footer closes.
std::optional<std::int64_t> ID3v2TagFromFooter(std::span<const std::uint8_t, kID3v2HeaderSize> bytes);

} // namespace kestrel::trailing
