#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::modMP3Info {

// The ten bytes that open an ID3v2 tag ("ID3") or close one that has a
// footer ("3DI", ID3v2.4): both carry the synchsafe size of the tag body.
inline constexpr std::size_t kID3v2HeaderSize = 10;

// Bytes of the whole tag that this header opens, footer included; none
// when the bytes are no ID3v2 header.
std::optional<std::int64_t> ID3v2TagFromHeader(std::span<const std::uint8_t, kID3v2HeaderSize> bytes);
// Bytes of the whole tag, header included, that this footer closes.
std::optional<std::int64_t> ID3v2TagFromFooter(std::span<const std::uint8_t, kID3v2HeaderSize> bytes);

} // namespace kestrel::modMP3Info
