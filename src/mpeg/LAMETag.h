#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestrel::modMP3Info {

// The 36 bytes that LAME writes after the fields of its Xing/Info header:
// the encoder string, then (since LAME 3.90, tag revision 0) among others
// the encoder delay and the padding, in samples, that a gapless player
// drops from the start and the end of the decoded stream.
struct LAMETag {
    static constexpr std::size_t kSize = 36;

    struct Gap {
        int delay = 0;   // samples before the first of the source
        int padding = 0; // samples after its last
    };

    std::string encoder; // "LAME3.100", without trailing spaces and NULs
    // Absent when the tag stops after the string or is of an unknown revision.
    std::optional<Gap> gap;

    // `bytes` starts at the encoder string and may run on past the tag.
    static std::optional<LAMETag> Parse(std::span<const std::uint8_t> bytes);
};

} // namespace kestrel::modMP3Info
