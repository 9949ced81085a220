#include "mpeg/VBRHeader.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace kestrel::modMP3Info {

namespace {

// Where "Xing"/"Info" starts: the 4-byte header plus the layer III side
// information, 32/17 bytes for MPEG-1 stereo/mono and 17/9 for MPEG-2 and 2.5.
// Encoders leave the 2-byte CRC out of the count, and so do decoders.
constexpr std::array<std::array<std::size_t, 2>, 2> kXingOffsets = {{
    {36, 21}, // MPEG-1: stereo modes, mono
    {21, 13}, // MPEG-2 and 2.5: stereo modes, mono
}};
// "Xing" or "Info", flags (4 bytes), then each field whose flag is set, in
// the order of the flags.
constexpr std::size_t kXingFlagsAt = 4;
constexpr std::size_t kXingFieldsAt = 8;
constexpr std::uint32_t kXingFramesFlag = 0x0001;
constexpr std::uint32_t kXingBytesFlag = 0x0002;
struct XingField {
    std::uint32_t flag;
    std::size_t size;
};
constexpr std::array<XingField, 4> kXingFields = {{
    {kXingFramesFlag, 4}, // frame count, the Xing frame left out
    {kXingBytesFlag, 4},  // bytes of the stream
    {0x0004, 100},        // seek table
    {0x0008, 4},          // quality, 0 (best) to 100
}};

// "VBRI", version, delay, quality (2 bytes each), stream bytes (4), frames (4).
constexpr std::size_t kVbriOffset = 36;
constexpr std::size_t kVbriBytesAt = 10;
constexpr std::size_t kVbriFramesAt = 14;

bool HasId(std::span<const std::uint8_t> frame, std::size_t at, const char (&id)[5])
{
    return at + 4 <= frame.size() && std::memcmp(frame.data() + at, id, 4) == 0;
}

std::optional<std::uint32_t> BigEndian32(std::span<const std::uint8_t> frame, std::size_t at)
{
    if (at + 4 > frame.size())
        return std::nullopt;
    return std::uint32_t{frame[at]} << 24 | std::uint32_t{frame[at + 1]} << 16 | std::uint32_t{frame[at + 2]} << 8 |
           std::uint32_t{frame[at + 3]};
}

} // namespace

std::optional<VBRHeader> VBRHeader::Find(std::span<const std::uint8_t> frame, const FrameHeader& header)
{
    const std::size_t xing = kXingOffsets[header.version == MpegVersion::Mpeg1 ? 0 : 1][header.mono() ? 1 : 0];
    const bool isXing = HasId(frame, xing, "Xing");
    if (isXing || HasId(frame, xing, "Info")) {
        VBRHeader found;
        // LAME writes "Info" into CBR files: the frame count still gives the
        // exact length, but the stream is not VBR.
        found.kind = isXing ? Kind::Xing : Kind::Info;
        const auto flags = BigEndian32(frame, xing + kXingFlagsAt);
        if (!flags)
            return found;
        std::size_t at = xing + kXingFieldsAt;
        for (const XingField& field : kXingFields) {
            if (!(*flags & field.flag))
                continue;
            if (field.flag == kXingFramesFlag)
                found.frames = BigEndian32(frame, at);
            else if (field.flag == kXingBytesFlag)
                found.bytes = BigEndian32(frame, at);
            at += field.size;
        }
        if (at < frame.size())
            found.lame = LAMETag::Parse(frame.subspan(at));
        return found;
    }
    if (HasId(frame, kVbriOffset, "VBRI")) {
        VBRHeader found;
        found.kind = Kind::VBRI;
        found.bytes = BigEndian32(frame, kVbriOffset + kVbriBytesAt);
        found.frames = BigEndian32(frame, kVbriOffset + kVbriFramesAt);
        return found;
    }
    return std::nullopt;
}

} // namespace kestrel::modMP3Info
