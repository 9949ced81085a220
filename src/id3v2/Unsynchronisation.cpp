#include "id3v2/Unsynchronisation.h"

namespace kestrel::id3v2 {

ByteString Resynchronise(std::span<const std::uint8_t> bytes)
{
    ByteString out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00)
            ++i;
    }
    return out;
}

ByteString Unsynchronise(std::span<const std::uint8_t> bytes)
{
    ByteString out;
    out.reserve(bytes.size() + bytes.size() / 64);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        // A last 0xFF gets its zero too: the next byte may be a sync.
        if (bytes[i] == 0xFF && (i + 1 == bytes.size() || bytes[i + 1] >= 0xE0 || bytes[i + 1] == 0x00))
            out.push_back(0x00);
    }
    return out;
}

} // namespace kestrel::id3v2
