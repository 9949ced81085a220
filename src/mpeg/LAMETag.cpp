#include "mpeg/LAMETag.h"

#include <array>
#include <cstring>

namespace kestrel::modMP3Info {

namespace {

constexpr std::size_t kEncoderSize = 9;
constexpr std::size_t kRevisionAt = 9; // high four bits; the low four are the VBR method
constexpr std::size_t kDelayAt = 21;   // 12 bits of delay, 12 bits of padding

// How encoders of this tag begin their string: LAME itself ("LAME3.100",
// "L3.99r" in some 3.99 builds) and ffmpeg's muxer, which writes the same
// tag with libavcodec's or libavformat's version ("Lavc59.37").
constexpr std::array<const char*, 4> kEncoderPrefixes = {"LAME", "L3.99", "Lavc", "Lavf"};

bool KnownEncoder(std::span<const std::uint8_t> string)
{
    for (const char* prefix : kEncoderPrefixes)
        if (std::memcmp(string.data(), prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

std::optional<LAMETag> LAMETag::Parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kEncoderSize || !KnownEncoder(bytes.first(kEncoderSize)))
        return std::nullopt;
    LAMETag tag;
    for (std::size_t i = 0; i < kEncoderSize; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == 0)
            break;
        // A string of printable ASCII; anything else is no such tag.
        if (c < 0x20 || c > 0x7E)
            return std::nullopt;
        tag.encoder.push_back(static_cast<char>(c));
    }
    while (!tag.encoder.empty() && tag.encoder.back() == ' ')
        tag.encoder.pop_back();
    if (bytes.size() >= kSize && (bytes[kRevisionAt] >> 4) == 0) {
        tag.gap = Gap{bytes[kDelayAt] << 4 | bytes[kDelayAt + 1] >> 4,
                      (bytes[kDelayAt + 1] & 0x0F) << 8 | bytes[kDelayAt + 2]};
    }
    return tag;
}

} // namespace kestrel::modMP3Info
