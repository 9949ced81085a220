#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// Byte builders for ID3v2 tags and frames in versions 2.2, 2.3 and 2.4.

// 28 bits in four bytes of seven bits each.
Bytes SynchSafe(std::uint32_t value);
Bytes BigEndian(std::uint64_t value, int byteCount);
// A 0xFF byte followed by a byte with its top three bits set, or by 0x00,
// gets a 0x00 after it.
Bytes Unsynchronise(const Bytes& bytes);
// zlib's deflate format, made by python's zlib module.
Bytes ZlibCompress(const Bytes& bytes);
// `count` zero bytes deflated: a zlib bomb when count is large.
Bytes ZlibCompressedZeros(std::size_t count);

// Text encodings of ID3v2 fields.
enum TextEncoding : std::uint8_t { kLatin1 = 0, kUtf16 = 1, kUtf16BE = 2, kUtf8 = 3 };
// A UTF-8 text in that encoding (UTF-16 with a little-endian byte-order
// mark), with the encoding's terminator when `terminated`.
Bytes EncodeText(TextEncoding encoding, const std::string& utf8, bool terminated = false);

// Frame bodies.
Bytes TextBody(TextEncoding encoding, const std::string& text);
Bytes UserTextBody(TextEncoding encoding, const std::string& description, const std::string& text);
Bytes CommentBody(TextEncoding encoding, const std::string& language, const std::string& description,
                  const std::string& text);
Bytes PictureBody(TextEncoding encoding, const std::string& mimeType, std::uint8_t pictureType,
                  const std::string& description, const Bytes& data);
Bytes UrlBody(const std::string& url);
Bytes UserUrlBody(TextEncoding encoding, const std::string& description, const std::string& url);
Bytes UniqueFileIdentifierBody(const std::string& owner, const Bytes& identifier);

// Frame flags, second flag byte, by version.
constexpr std::uint16_t kV23Compressed = 0x0080;
constexpr std::uint16_t kV24Compressed = 0x0008;
constexpr std::uint16_t kV24Unsynchronised = 0x0002;
constexpr std::uint16_t kV24DataLength = 0x0001;

class ID3v2Builder {
public:
    explicit ID3v2Builder(int majorVersion) : version_(majorVersion) {}

    // A frame whose header declares the body's size (or `declaredSize`).
    ID3v2Builder& frame(const std::string& id, const Bytes& body, std::uint16_t flags = 0);
    ID3v2Builder& frameWithSize(const std::string& id, const Bytes& body, std::uint32_t declaredSize,
                                std::uint16_t flags = 0);
    // A compressed frame: deflated body with the size before compression
    // (2.3) or a data length indicator (2.4) in front.
    ID3v2Builder& compressedFrame(const std::string& id, const Bytes& body);
    ID3v2Builder& raw(const Bytes& bytes);
    ID3v2Builder& padding(std::size_t count);
    // Header flags byte (0x80 unsynchronisation, 0x40 extended header,
    // 0x10 footer).
    ID3v2Builder& headerFlags(std::uint8_t flags);
    // ID3v2.3: the whole tag body unsynchronised, header flag set.
    ID3v2Builder& unsynchronised();
    // The tag size that the header declares, whatever the body holds.
    ID3v2Builder& declaredSize(std::uint32_t size);

    Bytes build() const;

private:
    Bytes frameHeader(const std::string& id, std::uint32_t size, std::uint16_t flags) const;

    int version_;
    Bytes body_;
    std::uint8_t flags_ = 0;
    bool unsynchronised_ = false;
    bool hasDeclaredSize_ = false;
    std::uint32_t declaredSize_ = 0;
};

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence-like data, so
// that a file has audio after its tag.
Bytes AudioFrames(int count);
// An ID3v1 trailer with the title given.
Bytes Trailer(const std::string& title);

} // namespace kestrel::test
