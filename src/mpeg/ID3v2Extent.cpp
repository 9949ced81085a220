/*
 * Recognises a ten-byte tag header or footer through one shared check of marker, version and size
 * bytes, then adds the ten-byte blocks that the stored size leaves out.
 */
#include "mpeg/ID3v2Extent.h"

#include <algorithm>

namespace kestrel::modMP3Info {

namespace {

constexpr std::uint8_t kFooterFlag = 0x10;

// Identifier, version and revision (never 0xFF), flags, four size bytes of
// seven bits each.
std::optional<std::int64_t> BodySize(std::span<const std::uint8_t, kID3v2HeaderSize> bytes, const char (&id)[4])
{
    if (!std::equal(id, id + 3, bytes.begin()) || bytes[3] == 0xFF || bytes[4] == 0xFF)
        return std::nullopt;
    std::int64_t size = 0;
    for (std::size_t i = 6; i < kID3v2HeaderSize; ++i) {
        // A set high bit rejects the block, so the size stays below 2^28.
        if (bytes[i] & 0x80)
            return std::nullopt;
        // Size bytes 0, 0, 2, 1 give 2 × 128 + 1 = 257.
        size = size << 7 | bytes[i];
    }
    return size;
}

} // namespace

std::optional<std::int64_t> ID3v2TagFromHeader(std::span<const std::uint8_t, kID3v2HeaderSize> bytes)
{
    const auto body = BodySize(bytes, "ID3");
    if (!body)
        return std::nullopt;
    // A body of 257 gives 267, or 277 with the footer flag.
    return *body + static_cast<std::int64_t>(kID3v2HeaderSize) * ((bytes[5] & kFooterFlag) ? 2 : 1);
}

std::optional<std::int64_t> ID3v2TagFromFooter(std::span<const std::uint8_t, kID3v2HeaderSize> bytes)
{
    const auto body = BodySize(bytes, "3DI");
    if (!body)
        return std::nullopt;
    return *body + 2 * static_cast<std::int64_t>(kID3v2HeaderSize);
}

} // namespace kestrel::modMP3Info
