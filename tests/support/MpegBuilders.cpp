#include "support/MpegBuilders.h"

#include <algorithm>
#include <stdexcept>

namespace kestrel::test {

FrameHeaderBuilder& FrameHeaderBuilder::version(int field)
{
    version_ = field;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::layer(int field)
{
    layer_ = field;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::crc(bool on)
{
    crc_ = on;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::bitRateIndex(int index)
{
    bitRateIndex_ = index;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::samplingIndex(int index)
{
    samplingIndex_ = index;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::padding(bool on)
{
    padding_ = on;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::channelMode(int mode)
{
    channelMode_ = mode;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::copyright(bool on)
{
    copyright_ = on;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::original(bool on)
{
    original_ = on;
    return *this;
}
FrameHeaderBuilder& FrameHeaderBuilder::emphasis(int emphasis)
{
    emphasis_ = emphasis;
    return *this;
}

Bytes FrameHeaderBuilder::bytes() const
{
    return {
        0xFF,
        static_cast<std::uint8_t>(0xE0 | (version_ & 3) << 3 | (layer_ & 3) << 1 | (crc_ ? 0 : 1)),
        static_cast<std::uint8_t>((bitRateIndex_ & 15) << 4 | (samplingIndex_ & 3) << 2 | (padding_ ? 2 : 0)),
        static_cast<std::uint8_t>((channelMode_ & 3) << 6 | (copyright_ ? 8 : 0) | (original_ ? 4 : 0) |
                                  (emphasis_ & 3)),
    };
}

namespace {

void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

Bytes FrameStart(const Bytes& header, std::size_t frameSize)
{
    Bytes frame(frameSize, 0);
    std::copy(header.begin(), header.end(), frame.begin());
    return frame;
}

void PutId(Bytes& frame, std::size_t at, const std::string& id)
{
    if (id.size() != 4)
        throw std::invalid_argument("a VBR header id has four characters");
    std::copy(id.begin(), id.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

Bytes XingFrame(const Bytes& header, std::size_t offset, const std::string& id, std::optional<std::uint32_t> frames,
                std::size_t frameSize)
{
    Bytes frame = FrameStart(header, frameSize);
    PutId(frame, offset, id);
    // Flags: frames (1) when counted; the TOC and quality flags stay off.
    PutBigEndian32(frame, offset + 4, frames ? 1 : 0);
    if (frames)
        PutBigEndian32(frame, offset + 8, *frames);
    return frame;
}

Bytes VbriFrame(const Bytes& header, std::uint32_t frames, std::size_t frameSize)
{
    Bytes frame = FrameStart(header, frameSize);
    PutId(frame, 36, "VBRI");
    frame.at(41) = 1; // version
    PutBigEndian32(frame, 46, static_cast<std::uint32_t>(frameSize));
    PutBigEndian32(frame, 50, frames);
    return frame;
}

Bytes ID3v2Tag(std::size_t size)
{
    if (size < 10 || size - 10 >= (1u << 28))
        throw std::invalid_argument("no ID3v2 tag of that size");
    const std::size_t body = size - 10;
    Bytes tag = {'I', 'D', '3', 3, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back(static_cast<std::uint8_t>((body >> shift) & 0x7F));
    tag.resize(size, 0);
    return tag;
}

Bytes ID3v1Trailer(const std::string& title)
{
    Bytes trailer(128, 0);
    trailer[0] = 'T';
    trailer[1] = 'A';
    trailer[2] = 'G';
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 30), trailer.begin() + 3);
    trailer[127] = 255;
    return trailer;
}

} // namespace kestrel::test
