/*
 * Assembles MPEG audio frames, VBR headers and the tags found around audio byte by byte, so that
 * tests control the exact values in a file. FrameHeaderBuilder collects raw header fields through
 * chained setters, packs them into four bytes, and derives from them the length to which a frame
 * is filled with zeros. The Xing and VBRI builders lay their fields over such a frame and put a
 * plain one after it. The tag builders work without a frame header and compute their own size
 * fields.
 */
#include "support/MpegBuilders.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kestrel::test {

FrameHeaderBuilder& FrameHeaderBuilder::version(int field)
{
    version_ = field;
    return *this;
}
// Raw bits again, counting down: 3 is layer I, 2 is layer II, 1 is layer III and 0 is reserved.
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

// Masks keep an oversized field from spilling into its neighbours. The CRC bit is inverted, 0
// meaning that a CRC is present: version 3, layer 1 and no CRC give 0xE0 | 0x18 | 0x02 | 1 = 0xFB
// as the second byte.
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

// kbit/s by bit-rate index 0..14 for MPEG-1 layers I, II, III and MPEG-2/2.5
// layers I and II/III.
constexpr int kKbit[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Hz by sampling index for MPEG-1, MPEG-2, MPEG-2.5.
constexpr int kHz[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// Overwrites bytes that must already exist; at() throws past the end instead of growing the
// vector.
void PutBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void AppendBigEndian32(Bytes& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutBigEndian32(bytes, bytes.size() - 4, value);
}

void AppendLittleEndian32(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Seven bits per byte, highest first: 300 becomes 0, 0, 2, 44. Bits from 28 up are dropped without
// an error.
Bytes SynchsafeSize(std::size_t size)
{
    Bytes out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(static_cast<std::uint8_t>((size >> shift) & 0x7F));
    return out;
}

// The first frame at the header's length, then a plain frame.
Bytes WithFollowingFrame(const FrameHeaderBuilder& header, const Bytes& first)
{
    Bytes frame = header.frame();
    if (first.size() > frame.size())
        throw std::invalid_argument("the fields do not fit the frame");
    std::copy(first.begin(), first.end(), frame.begin());
    return Concat({frame, header.frame()});
}

// The caller must have sized the frame to at least `at` + 4 bytes, because the copy does not check
// the end.
void PutId(Bytes& frame, std::size_t at, const std::string& id)
{
    if (id.size() != 4)
        throw std::invalid_argument("a VBR header id has four characters");
    std::copy(id.begin(), id.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

// Length in bytes including the header, or 0 when the fields give none: reserved values, bit-rate
// index 0 (free format) or 15. MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 144 * 128000 /
// 44100 = 417, or 418 with padding.
std::size_t FrameHeaderBuilder::frameLength() const
{
    const int layer = 4 - layer_;
    const bool mpeg1 = version_ == 3;
    if (layer > 3 || version_ == 1 || bitRateIndex_ <= 0 || bitRateIndex_ >= 15 || samplingIndex_ >= 3)
        return 0;
    // Outside MPEG-1, layers II and III share the last row.
    const int row = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const int bitsPerSecond = kKbit[row][bitRateIndex_] * 1000;
    const int hz = kHz[mpeg1 ? 0 : version_ == 2 ? 1 : 2][samplingIndex_];
    const int pad = padding_ ? 1 : 0;
    if (layer == 1)
        return static_cast<std::size_t>((12 * bitsPerSecond / hz + pad) * 4);
    // Layer III frames of MPEG-2 and 2.5 hold 576 samples instead of 1152, hence half the factor.
    const int factor = layer == 3 && !mpeg1 ? 72 : 144;
    return static_cast<std::size_t>(factor * bitsPerSecond / hz + pad);
}

Bytes FrameHeaderBuilder::frame() const
{
    Bytes frame = bytes();
    // With a length of 0 the frame is just its four header bytes.
    frame.resize(std::max(frameLength(), frame.size()), 0);
    return frame;
}

Bytes FrameHeaderBuilder::stream(std::size_t count) const
{
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes one = frame();
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

Bytes XingFrame(const FrameHeaderBuilder& header, std::size_t offset, const std::string& id, const XingFields& fields)
{
    Bytes first = header.bytes();
    // The offset counts from the start of the frame, so it must be at least 4 or the resize cuts
    // into the header.
    first.resize(offset, 0);
    AppendText(first, id);
    // A reader locates the optional fields by these flags alone, so they must follow in exactly
    // this order. Frames and toc together give 1 | 4 = 5, followed by 4 and then 100 bytes.
    const std::uint32_t flags =
        (fields.frames ? 1 : 0) | (fields.bytes ? 2 : 0) | (fields.toc ? 4 : 0) | (fields.quality ? 8 : 0);
    AppendBigEndian32(first, flags);
    if (fields.frames)
        AppendBigEndian32(first, *fields.frames);
    if (fields.bytes)
        AppendBigEndian32(first, *fields.bytes);
    if (fields.toc)
        first.resize(first.size() + 100, 0);
    if (fields.quality)
        AppendBigEndian32(first, *fields.quality);
    first.insert(first.end(), fields.lameTag.begin(), fields.lameTag.end());
    return WithFollowingFrame(header, first);
}

Bytes XingFrame(const FrameHeaderBuilder& header, std::size_t offset, const std::string& id,
                std::optional<std::uint32_t> frames)
{
    XingFields fields;
    fields.frames = frames;
    return XingFrame(header, offset, id, fields);
}

Bytes VbriFrame(const FrameHeaderBuilder& header, std::uint32_t frames, std::uint32_t bytes)
{
    Bytes first = header.bytes();
    // VBRI stands at a fixed 36 bytes, the header plus 32, whatever the version or channel mode.
    // The frame count at 50 is the last field written and ends at 54.
    first.resize(36 + 18, 0);
    PutId(first, 36, "VBRI");
    first.at(41) = 1; // version
    PutBigEndian32(first, 46, bytes);
    PutBigEndian32(first, 50, frames);
    return WithFollowingFrame(header, first);
}

Bytes FreeFormatAfterXing()
{
    return {0xFF, 0xF3, 0x10, 0xC4, 0,   0,    0,    0,    0,    0,    0,    0,    0,    'X',  'i',
            'n',  'g',  '8',  'p',  '0', 0xFF, 0xF3, 0x01, 0x00, 0x11, 0xBE, 0xFF, 0xF3, 0x01, 0x00};
}

// Delay and padding are 12 bits each, packed into three bytes, so both must stay below 4096. Delay
// 576 (0x240) and padding 1152 (0x480) become 0x24, 0x04, 0x80. The encoder name is cut to nine
// bytes, with zeros filling a shorter one.
Bytes LameTag(const std::string& encoder, int delay, int padding, int revision)
{
    Bytes tag(36, 0);
    std::copy_n(encoder.begin(), std::min<std::size_t>(encoder.size(), 9), tag.begin());
    tag[9] = static_cast<std::uint8_t>(revision << 4);
    tag[21] = static_cast<std::uint8_t>(delay >> 4);
    tag[22] = static_cast<std::uint8_t>((delay & 0x0F) << 4 | padding >> 8);
    tag[23] = static_cast<std::uint8_t>(padding);
    return tag;
}

Bytes ID3v2Tag(std::size_t size)
{
    // The size is that of the whole tag; what remains after the ten header bytes must fit the
    // 28-bit size field.
    if (size < 10 || size - 10 >= (1u << 28))
        throw std::invalid_argument("no ID3v2 tag of that size");
    return ID3v2TagAround(Bytes(size - 10, 0));
}

Bytes ID3v2TagAround(const Bytes& body)
{
    return Concat({{'I', 'D', '3', 3, 0, 0}, SynchsafeSize(body.size()), body});
}

Bytes ID3v2TagWithFooter(std::size_t size)
{
    if (size < 20)
        throw std::invalid_argument("no ID3v2 tag with a footer of that size");
    // The size field counts neither header nor footer, so a tag of 20 bytes declares 0.
    const Bytes bodySize = SynchsafeSize(size - 20);
    return Concat({{'I', 'D', '3', 4, 0, 0x10}, bodySize, Bytes(size - 20, 0), {'3', 'D', 'I', 4, 0, 0x10}, bodySize});
}

Bytes APEv2Tag(std::size_t valueSize, bool withHeader)
{
    Bytes items;
    AppendLittleEndian32(items, static_cast<std::uint32_t>(valueSize));
    AppendLittleEndian32(items, 0); // item flags: UTF-8 text
    AppendText(items, "Title");
    items.push_back(0);
    items.resize(items.size() + valueSize, 'a');
    // Preamble, version 2000, size of items and footer, item count, flags.
    auto block = [&](std::uint32_t flags) {
        Bytes out;
        AppendText(out, "APETAGEX");
        AppendLittleEndian32(out, 2000);
        // The declared size covers the items and the footer but not the header. A value of 5 bytes
        // makes items of 4 + 4 + 6 + 5 = 19 bytes and a declared size of 51, with or without a
        // header.
        AppendLittleEndian32(out, static_cast<std::uint32_t>(items.size() + 32));
        AppendLittleEndian32(out, 1);
        AppendLittleEndian32(out, flags);
        out.resize(32, 0);
        return out;
    };
    constexpr std::uint32_t kHasHeader = 1u << 31;
    constexpr std::uint32_t kIsHeader = 1u << 29;
    if (!withHeader)
        return Concat({items, block(0)});
    // Both blocks say that a header exists; only the kIsHeader bit tells the leading one from the
    // footer.
    return Concat({block(kHasHeader | kIsHeader), items, block(kHasHeader)});
}

Bytes Lyrics3v2Block(const std::string& lyrics)
{
    char size[6];
    Bytes block;
    AppendText(block, "LYRICSBEGIN");
    AppendText(block, "IND0000210");
    // The field has five digits and the buffer no room for more, so lyrics must stay below 100000
    // bytes.
    std::snprintf(size, sizeof size, "%05zu", lyrics.size());
    AppendText(block, std::string("LYR") + size + lyrics);
    char total[7];
    // Taken before the total itself and the end marker are appended, so neither is counted. Lyrics
    // of 5 bytes give 11 + 10 + 13 = 34, written as 000034.
    std::snprintf(total, sizeof total, "%06zu", block.size());
    AppendText(block, std::string(total) + "LYRICS200");
    return block;
}

Bytes ID3v1Trailer(const std::string& title)
{
    Bytes trailer(128, 0);
    trailer[0] = 'T';
    trailer[1] = 'A';
    trailer[2] = 'G';
    // A title over 30 bytes is cut, so it cannot run into the next field; a shorter one keeps its
    // trailing zeros.
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 30), trailer.begin() + 3);
    trailer[127] = 255;
    return trailer;
}

} // namespace kestrel::test
