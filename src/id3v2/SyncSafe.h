#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// The integers of ID3v2 headers: big-endian, and "syncsafe" (seven bits a
// byte, the top bit always clear, so that no size looks like an MPEG sync).
namespace kestrel::id3v2 {

inline std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

inline void RenderBigEndian32(std::uint32_t value, std::uint8_t* out)
{
    for (int i = 3; i >= 0; --i, value >>= 8)
        out[i] = static_cast<std::uint8_t>(value & 0xFF);
}

// Nothing when a byte has its top bit set: the four bytes are no syncsafe
// integer then.
inline std::optional<std::uint32_t> SyncSafe32(const std::uint8_t* bytes)
{
    if ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80)
        return std::nullopt;
    return (std::uint32_t{bytes[0]} << 21) | (std::uint32_t{bytes[1]} << 14) | (std::uint32_t{bytes[2]} << 7) |
           bytes[3];
}

// The largest value four syncsafe bytes hold.
constexpr std::uint32_t kLargestSyncSafe = 0x0FFFFFFF;

inline void RenderSyncSafe32(std::uint32_t value, std::uint8_t* out)
{
    for (int i = 3; i >= 0; --i, value >>= 7)
        out[i] = static_cast<std::uint8_t>(value & 0x7F);
}

} // namespace kestrel::id3v2
