#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/FrameHeader.h"

namespace kestrel::modMP3Info {

struct FoundFrameHeader {
    std::size_t offset = 0;
    FrameHeader header;
    std::optional<FrameHeader> following; // absent when the stream ends after the frame
};

// The first header that starts in the first `reach` bytes and that the next
// frame confirms: at the length the header gives, the next header of the
// same stream, or the end of the stream when `endsStream` says that the
// bytes run to it. None as well when a header's frame runs past the bytes
// and the stream goes on: only more bytes can tell. Given kMaxFrameLength + 4
// bytes beyond the reach, or all up to the end of the stream, it always tells.
std::optional<FoundFrameHeader> FindFrameHeader(std::span<const std::uint8_t> bytes, std::size_t reach,
                                                bool endsStream);

} // namespace kestrel::modMP3Info
