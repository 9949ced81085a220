#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// The four bytes of an MPEG audio frame header, field by field, with the raw
// bit values. Starts as FF FB 90 64: MPEG-1 layer III, no CRC, 128 kbit/s,
// 44.1 kHz, joint stereo, original.
class FrameHeaderBuilder {
public:
    FrameHeaderBuilder& version(int field); // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    FrameHeaderBuilder& layer(int field);   // 3 layer I, 2 layer II, 1 layer III, 0 reserved
    FrameHeaderBuilder& crc(bool on);       // clears the protection bit
    FrameHeaderBuilder& bitRateIndex(int index);
    FrameHeaderBuilder& samplingIndex(int index);
    FrameHeaderBuilder& padding(bool on);
    FrameHeaderBuilder& channelMode(int mode); // 0 stereo, 1 joint, 2 dual, 3 mono
    FrameHeaderBuilder& copyright(bool on);
    FrameHeaderBuilder& original(bool on);
    FrameHeaderBuilder& emphasis(int emphasis);
    Bytes bytes() const;

private:
    int version_ = 3;
    int layer_ = 1;
    bool crc_ = false;
    int bitRateIndex_ = 9;
    int samplingIndex_ = 0;
    bool padding_ = false;
    int channelMode_ = 1;
    bool copyright_ = false;
    bool original_ = true;
    int emphasis_ = 0;
};

// A first frame of frameSize bytes: the header, then "Xing" or "Info" at
// offset with its flags and, when given, the frame count (flag 1 set).
Bytes XingFrame(const Bytes& header, std::size_t offset, const std::string& id, std::optional<std::uint32_t> frames,
                std::size_t frameSize = 417);
// A first frame of frameSize bytes with a VBRI header at offset 36.
Bytes VbriFrame(const Bytes& header, std::uint32_t frames, std::size_t frameSize = 417);

// An ID3v2.3 tag of `size` bytes in all (at least 10), header included, whose body is padding.
Bytes ID3v2Tag(std::size_t size);
// A 128-byte ID3v1 trailer with a title and nothing else.
Bytes ID3v1Trailer(const std::string& title);

} // namespace kestrel::test
