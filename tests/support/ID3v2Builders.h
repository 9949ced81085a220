#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
// The CRC-32 of zlib (and of the ID3v2.3 extended header), big-endian.
Bytes Crc32(const Bytes& bytes);

// Text encodings of ID3v2 fields.
enum TextEncoding : std::uint8_t { kLatin1 = 0, kUtf16 = 1, kUtf16BE = 2, kUtf8 = 3 };
// A UTF-8 text in that encoding (UTF-16 with a little-endian byte-order
// mark), with the encoding's terminator when `terminated`.
Bytes EncodeText(TextEncoding encoding, const std::string& utf8, bool terminated = false);
// UTF-16 with a big-endian byte-order mark (encoding 1 as some taggers write it).
Bytes Utf16BigEndianWithBom(const std::string& utf8);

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
// Several strings of one text frame, each but the last terminated.
Bytes TextListBody(TextEncoding encoding, const std::vector<std::string>& texts);
// POPM: e-mail, rating and a counter of `counterBytes` bytes (0: none).
Bytes PopularimeterBody(const std::string& email, std::uint8_t rating, std::uint64_t counter = 0, int counterBytes = 0);
// SYLT: language, time format, content type, description, then each text
// terminated and followed by its 32-bit time.
Bytes SyncedLyricsBody(TextEncoding encoding, const std::string& language, std::uint8_t timeFormat,
                       std::uint8_t contentType, const std::string& description,
                       const std::vector<std::pair<std::uint32_t, std::string>>& lines);
// ID3v2.2 PIC: a three-character image format instead of a MIME type.
Bytes Picture22Body(TextEncoding encoding, const std::string& format, std::uint8_t pictureType,
                    const std::string& description, const Bytes& data);
// CHAP: element id, start and end time, start and end offset (none), then
// the embedded frames.
Bytes ChapterBody(const std::string& elementId, std::uint32_t start, std::uint32_t end, const Bytes& subFrames);

// A frame header with the size given (whatever the body holds).
Bytes FrameHeader(int version, const std::string& id, std::uint32_t size, std::uint16_t flags = 0);
// A frame as its bytes stand in a tag of that version: id, size (three bytes
// in 2.2, four in 2.3, synchsafe in 2.4), flags from 2.3 on, body.
Bytes FrameBytes(int version, const std::string& id, std::uint16_t flags, const Bytes& body);
// The extended header of 2.3: its size without its own four bytes, flags,
// the padding size and, when given, the CRC of the frames.
Bytes ExtendedHeaderV23(std::uint32_t paddingSize, const Bytes& crc = {});
// The extended header of 2.4 with the update flag and restrictions.
Bytes ExtendedHeaderV24(std::uint8_t restrictions);
// The 2.4 footer of a tag: the header with "3DI" in place of "ID3".
Bytes Footer(const Bytes& tag);
// A 2.4 tag of `depth` CHAP frames, each embedded in the one before, after a
// TIT2 frame.
Bytes NestedChapterTag(int depth, const std::string& title);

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
    // Bytes made by hand that stand for one frame (see frames()).
    ID3v2Builder& rawFrame(const Bytes& bytes);
    ID3v2Builder& padding(std::size_t count);
    // Header flags byte (0x80 unsynchronisation, 0x40 extended header,
    // 0x10 footer).
    ID3v2Builder& headerFlags(std::uint8_t flags);
    // ID3v2.3: the whole tag body unsynchronised, header flag set.
    ID3v2Builder& unsynchronised();
    // The tag size that the header declares, whatever the body holds.
    ID3v2Builder& declaredSize(std::uint32_t size);

    Bytes build() const;
    // Each frame added so far as its bytes stand in the tag before any
    // tag-wide unsynchronisation; raw() bytes are not frames.
    const std::vector<Bytes>& frames() const { return frames_; }
    int version() const { return version_; }

private:
    int version_;
    Bytes body_;
    std::vector<Bytes> frames_;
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
