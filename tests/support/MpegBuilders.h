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
    // Bytes from this header to the next by the tables of ISO 11172-3 and
    // 13818-3; 0 for free format.
    std::size_t frameLength() const;
    // The header followed by zeros to its frame length.
    Bytes frame() const;
    // `count` such frames: a stream whose first header the next one confirms.
    Bytes stream(std::size_t count) const;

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

// The fields of a Xing or Info header after its flags, each present when given.
struct XingFields {
    std::optional<std::uint32_t> frames;
    std::optional<std::uint32_t> bytes;
    bool toc = false; // 100 bytes
    std::optional<std::uint32_t> quality;
    Bytes lameTag; // after the fields, as LAME writes it; none when empty
};

// The start of a stream: a first frame of the header's length with "Xing"
// or "Info" at offset, its flags and fields, then a plain frame that
// confirms it. The short form gives only the frame count (flag 1 set).
Bytes XingFrame(const FrameHeaderBuilder& header, std::size_t offset, const std::string& id, const XingFields& fields);
Bytes XingFrame(const FrameHeaderBuilder& header, std::size_t offset, const std::string& id,
                std::optional<std::uint32_t> frames);
// The same with a VBRI header at offset 36 that counts the stream's bytes and frames.
Bytes VbriFrame(const FrameHeaderBuilder& header, std::uint32_t frames, std::uint32_t bytes = 0);
// The 30 bytes of a fuzzed file: an MPEG-2 layer III frame of 26 bytes
// whose Xing header counts 0xF3010011 frames, then a free-format header.
Bytes FreeFormatAfterXing();
// The 36 bytes of a LAME tag: encoder string (9 bytes), tag revision,
// encoder delay and padding; the other fields zero.
Bytes LameTag(const std::string& encoder, int delay, int padding, int revision = 0);

// An ID3v2.3 tag of `size` bytes in all (at least 10), header included, whose body is padding.
Bytes ID3v2Tag(std::size_t size);
// An ID3v2.3 tag around the given body.
Bytes ID3v2TagAround(const Bytes& body);
// An ID3v2.4 tag of `size` bytes in all (at least 20) with a footer, as
// taggers append it at the end of a file.
Bytes ID3v2TagWithFooter(std::size_t size);
// A 128-byte ID3v1 trailer with a title and nothing else.
Bytes ID3v1Trailer(const std::string& title);
// An APEv2 tag with one item "Title" whose value has valueSize bytes; with
// its 32-byte header or, as APEv1 writes it, with the footer alone.
Bytes APEv2Tag(std::size_t valueSize, bool withHeader);
// A Lyrics3v2 block with an IND and a LYR field.
Bytes Lyrics3v2Block(const std::string& lyrics);

} // namespace kestrel::test
