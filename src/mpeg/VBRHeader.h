#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "mpeg/FrameHeader.h"
#include "mpeg/LAMETag.h"

namespace kestrel::modMP3Info {

// The header that encoders put into the first frame of a stream to count its
// frames: Xing (VBR) or Info (LAME's CBR form of it) right after the side
// information, or Fraunhofer's VBRI at a fixed offset.
struct VBRHeader {
    enum class Kind { Xing, Info, VBRI };

    Kind kind = Kind::Xing;
    // Absent when the header's flags leave it out or its bytes lie past the window.
    std::optional<std::uint32_t> frames;
    // The bytes of the stream as the encoder counted them, this frame included.
    std::optional<std::uint32_t> bytes;
    // After the fields of a Xing or Info header, when an encoder wrote one.
    std::optional<LAMETag> lame;

    bool vbr() const { return kind != Kind::Info; }

    // `frame` runs from the frame's 0xFF byte to its end or the end of the bytes read.
    static std::optional<VBRHeader> Find(std::span<const std::uint8_t> frame, const FrameHeader& header);
};

} // namespace kestrel::modMP3Info
