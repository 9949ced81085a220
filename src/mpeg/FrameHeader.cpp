#include "mpeg/FrameHeader.h"

#include <array>

namespace kestrel::modMP3Info {

namespace {

// Rows of the bit-rate table: MPEG-2 and 2.5 share theirs, and there layers II
// and III share one row.
enum BitRateRow { kMpeg1Layer1, kMpeg1Layer2, kMpeg1Layer3, kMpeg2Layer1, kMpeg2Layer23, kBitRateRows };

// kbit/s by bit-rate index 0..14; index 0 is free format, 15 is no header.
constexpr std::array<std::array<int, 15>, kBitRateRows> kBitRates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2/2.5 layers II and III
}};

// Hz by version field and sampling index 0..2; index 3 is no header.
constexpr std::array<std::array<int, 3>, 4> kSamplingRates = {{
    {11025, 12000, 8000},  // 00 MPEG-2.5
    {0, 0, 0},             // 01 reserved, never decoded
    {22050, 24000, 16000}, // 10 MPEG-2
    {44100, 48000, 32000}, // 11 MPEG-1
}};

// Bit-rate row by layer 1..3, for MPEG-1 and for MPEG-2/2.5.
constexpr std::array<BitRateRow, 3> kMpeg1Rows = {kMpeg1Layer1, kMpeg1Layer2, kMpeg1Layer3};
constexpr std::array<BitRateRow, 3> kMpeg2Rows = {kMpeg2Layer1, kMpeg2Layer23, kMpeg2Layer23};

// Layer by layer field: 00 is reserved (0), 01 layer III, 10 layer II, 11 layer I.
constexpr std::array<int, 4> kLayers = {0, 3, 2, 1};

// Samples per frame by layer 1..3: MPEG-2 and 2.5 halve the granules of layer III.
constexpr std::array<int, 3> kMpeg1Samples = {384, 1152, 1152};
constexpr std::array<int, 3> kMpeg2Samples = {384, 1152, 576};

// Bytes per slot by layer 1..3: a layer I frame is counted, and padded, in words of four.
constexpr std::array<int, 3> kSlotBytes = {4, 1, 1};

} // namespace

std::optional<FrameHeader> FrameHeader::Decode(std::span<const std::uint8_t, kSize> bytes)
{
    if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned versionField = (bytes[1] >> 3) & 0x03;
    const int layer = kLayers[(bytes[1] >> 1) & 0x03];
    const int bitRateIndex = bytes[2] >> 4;
    const int samplingIndex = (bytes[2] >> 2) & 0x03;
    if (versionField == 1 || layer == 0 || bitRateIndex == 15 || samplingIndex == 3)
        return std::nullopt;

    FrameHeader header;
    header.version = static_cast<MpegVersion>(versionField);
    header.layer = layer;
    header.crcProtection = (bytes[1] & 0x01) == 0;
    header.bitRateIndex = bitRateIndex;
    header.samplingIndex = samplingIndex;
    header.padding = (bytes[2] & 0x02) != 0;
    header.channelMode = bytes[3] >> 6;
    header.copyright = (bytes[3] & 0x08) != 0;
    header.original = (bytes[3] & 0x04) != 0;
    header.emphasis = bytes[3] & 0x03;
    return header;
}

int FrameHeader::bitRate() const
{
    const BitRateRow row = (version == MpegVersion::Mpeg1 ? kMpeg1Rows : kMpeg2Rows)[layer - 1];
    return kBitRates[row][bitRateIndex];
}

int FrameHeader::samplingRate() const
{
    return kSamplingRates[static_cast<std::size_t>(version)][samplingIndex];
}

int FrameHeader::samplesPerFrame() const
{
    return (version == MpegVersion::Mpeg1 ? kMpeg1Samples : kMpeg2Samples)[layer - 1];
}

std::size_t FrameHeader::frameLength() const
{
    if (bitRate() == 0)
        return 0;
    const int slot = kSlotBytes[layer - 1];
    // Samples ÷ 8 × bit/s ÷ Hz is the frame's bytes, counted in whole slots.
    const int slots = samplesPerFrame() / 8 * bitRate() * 1000 / samplingRate() / slot;
    return static_cast<std::size_t>((slots + (padding ? 1 : 0)) * slot);
}

} // namespace kestrel::modMP3Info
