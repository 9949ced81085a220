#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::modMP3Info {

// The version field (bits 4-3 of byte 2) as it stands; 01 is reserved.
enum class MpegVersion : std::uint8_t { Mpeg25 = 0, Mpeg2 = 2, Mpeg1 = 3 };

// The four bytes that start every MPEG audio frame, decoded. Only headers
// that a decoder could play are built: the sync, a version and layer that
// exist, a bit-rate index below 15 and a sampling index below 3.
struct FrameHeader {
    static constexpr std::size_t kSize = 4;

    MpegVersion version = MpegVersion::Mpeg1;
    int layer = 3;              // 1, 2 or 3
    bool crcProtection = false; // protection bit 0: a CRC follows the header
    int bitRateIndex = 0;       // 0 (free format) to 14
    int samplingIndex = 0;      // 0 to 2
    bool padding = false;
    int channelMode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool copyright = false;
    bool original = false;
    int emphasis = 0; // 0 none, 1 50/15 us, 2 reserved, 3 CCITT J.17

    static std::optional<FrameHeader> Decode(std::span<const std::uint8_t, kSize> bytes);

    int bitRate() const;      // kbit/s; 0 for free format, whose rate no table gives
    int samplingRate() const; // Hz
    int samplesPerFrame() const;
    // Bytes from this header to the next one, padding included; 0 for free
    // format, whose frames no header gives the length of.
    std::size_t frameLength() const;
    bool mono() const { return channelMode == 3; }

    // Frames of one stream keep version, layer and sampling rate; bit rate,
    // padding and even channel mode change from frame to frame (ffmpeg
    // writes its Xing frame as stereo before mono frames).
    bool sameStream(const FrameHeader& other) const
    {
        return version == other.version && layer == other.layer && samplingIndex == other.samplingIndex;
    }
};

// The longest frame a header can give: MPEG-2.5 layer II at 160 kbit/s and
// 8 kHz, 2880 bytes and a padding byte.
inline constexpr std::size_t kMaxFrameLength = 2881;

} // namespace kestrel::modMP3Info
