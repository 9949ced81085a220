/*
 * Measures the extended header from its size field and rejects a length that is too small or runs
 * past the body.
 */
#include "id3v2/ExtendedHeader.h"

#include "id3v2/SyncSafe.h"

namespace kestrel::id3v2 {

std::optional<std::size_t> ExtendedHeaderLength(std::span<const std::uint8_t> body, std::uint8_t major)
{
    if (body.size() < 6)
        return std::nullopt;
    if (major == 3) {
        // Widened first so that adding four cannot wrap. A stored 6 gives 10, the smallest length
        // accepted.
        const std::uint64_t length = std::uint64_t{BigEndian32(body.data())} + 4;
        if (length < 10 || length > body.size())
            return std::nullopt;
        return static_cast<std::size_t>(length);
    }
    const std::optional<std::uint32_t> length = SyncSafe32(body.data());
    // Size, the count of flag bytes (always 1) and the flags themselves.
    if (!length || *length < 6 || *length > body.size() || body[4] != 1)
        return std::nullopt;
    return *length;
}

} // namespace kestrel::id3v2
