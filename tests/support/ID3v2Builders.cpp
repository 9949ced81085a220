/*
 * Builds ID3v2 tags of versions 2.2 to 2.4 from the bottom up: numbers and encoded texts, then
 * frame bodies, then frames with headers, then whole tags. The free functions return new byte
 * vectors and are joined with Append. ID3v2Builder collects frames, raw bytes and padding in call
 * order, and build() applies unsynchronisation and writes the header at the end. Sizes and flags
 * can be set to disagree with the content, which gives damaged tags for reader tests.
 */
#include "support/ID3v2Builders.h"

#include <stdexcept>

#include <taglib/tstring.h>

namespace kestrel::test {

namespace {

Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    // Takes whole pairs and ignores an odd last character, which is how the newline that Python's
    // print adds drops out: "4f0a" with a newline gives two bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The first argument is taken by value and extended, so the caller's vector stays as it was unless
// the result is assigned back.
Bytes Append(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

Bytes FrameHeader(int version, const std::string& id, std::uint32_t size, std::uint16_t flags)
{
    Bytes header = FromText(id);
    // Version 2.2 has a three-byte size and no flags, so flags are ignored there. A size of 300 is
    // 00 01 2C in 2.2, 00 00 01 2C in 2.3 and 00 00 02 2C in 2.4. The id is written as given, so
    // it has to have the length the version calls for: three letters in 2.2, four later.
    switch (version) {
    case 2:
        return Append(header, BigEndian(size, 3));
    case 3:
        return Append(Append(header, BigEndian(size, 4)), BigEndian(flags, 2));
    default:
        return Append(Append(header, SynchSafe(size)), BigEndian(flags, 2));
    }
}

Bytes SynchSafe(std::uint32_t value)
{
    // Four times seven bits hold values up to 2^28 - 1; higher bits are dropped.
    return {static_cast<std::uint8_t>((value >> 21) & 0x7F), static_cast<std::uint8_t>((value >> 14) & 0x7F),
            static_cast<std::uint8_t>((value >> 7) & 0x7F), static_cast<std::uint8_t>(value & 0x7F)};
}

Bytes BigEndian(std::uint64_t value, int byteCount)
{
    Bytes bytes;
    // Starts at the top byte and cuts off what does not fit: 300 in one byte gives 2C. A count of
    // 0 gives no bytes, and more than 8 would shift past the width of the value.
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    return bytes;
}

Bytes Unsynchronise(const Bytes& bytes)
{
    Bytes out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        const bool last = i + 1 == bytes.size();
        // A zero goes in after FF where the next byte could complete an MPEG sync, so FF FB
        // becomes FF 00 FB. FF 00 becomes FF 00 00, or undoing would swallow the original zero. An
        // FF at the end gets one too, as the byte that follows the tag is not known here. FF 41
        // stays as it is.
        if (bytes[i] == 0xFF && (last || bytes[i + 1] >= 0xE0 || bytes[i + 1] == 0x00))
            out.push_back(0x00);
    }
    return out;
}

Bytes ZlibCompress(const Bytes& bytes)
{
    // The bytes go to Python as hex on the command line, which limits this to small bodies.
    const CommandResult r =
        RunPython("import sys, zlib; print(zlib.compress(bytes.fromhex(sys.argv[1])).hex())", {Hex(bytes)});
    if (r.status != 0)
        throw std::runtime_error("python zlib failed");
    return FromHex(r.output);
}

Bytes ZlibCompressedZeros(std::size_t count)
{
    // Only the count goes on the command line, so the expanded size can be far larger than
    // ZlibCompress could be given.
    const CommandResult r =
        RunPython("import sys, zlib; print(zlib.compress(bytes(int(sys.argv[1])), 9).hex())", {std::to_string(count)});
    if (r.status != 0)
        throw std::runtime_error("python zlib failed");
    return FromHex(r.output);
}

Bytes Crc32(const Bytes& bytes)
{
    const CommandResult r = RunPython("import sys, zlib; print(zlib.crc32(bytes.fromhex(sys.argv[1])))", {Hex(bytes)});
    if (r.status != 0)
        throw std::runtime_error("python zlib failed");
    // Python prints the checksum in decimal; stoull stops at the newline.
    return BigEndian(std::stoull(r.output), 4);
}

Bytes EncodeText(TextEncoding encoding, const std::string& utf8, bool terminated)
{
    const TagLib::String text(utf8, TagLib::String::UTF8);
    Bytes out;
    switch (encoding) {
    case kLatin1:
        out = FromText(text.to8Bit(false));
        break;
    case kUtf16: {
        const TagLib::ByteVector v = text.data(TagLib::String::UTF16LE);
        // The little-endian data comes without a byte order mark, so it is put in front here. Even
        // an empty text gets one: terminated, it is FF FE 00 00.
        out = {0xFF, 0xFE};
        out.insert(out.end(), v.begin(), v.end());
        break;
    }
    case kUtf16BE: {
        const TagLib::ByteVector v = text.data(TagLib::String::UTF16BE);
        out.assign(v.begin(), v.end());
        break;
    }
    case kUtf8:
        out = FromText(utf8);
        break;
    }
    if (terminated) {
        out.push_back(0);
        // UTF-16 ends with a whole zero unit; a single zero byte would shift everything after it
        // by half a character.
        if (encoding == kUtf16 || encoding == kUtf16BE)
            out.push_back(0);
    }
    return out;
}

Bytes Utf16BigEndianWithBom(const std::string& utf8)
{
    // EncodeText writes its marked UTF-16 in little-endian order, so this is the way to get the
    // other order with a mark.
    return Append({0xFE, 0xFF}, EncodeText(kUtf16BE, utf8));
}

Bytes TextBody(TextEncoding encoding, const std::string& text)
{
    // The enumerator itself becomes the first byte of the body, so its value has to be the
    // encoding byte of the format.
    return Append({encoding}, EncodeText(encoding, text));
}

Bytes UserTextBody(TextEncoding encoding, const std::string& description, const std::string& text)
{
    return Append(Append({encoding}, EncodeText(encoding, description, true)), EncodeText(encoding, text));
}

Bytes CommentBody(TextEncoding encoding, const std::string& language, const std::string& description,
                  const std::string& text)
{
    Bytes body{encoding};
    Bytes lang = FromText(language);
    // Pads or cuts the language to the three bytes of its field; an empty one becomes three zeros
    // and the description still starts at offset 4.
    lang.resize(3, 0);
    body = Append(body, lang);
    body = Append(body, EncodeText(encoding, description, true));
    return Append(body, EncodeText(encoding, text));
}

Bytes PictureBody(TextEncoding encoding, const std::string& mimeType, std::uint8_t pictureType,
                  const std::string& description, const Bytes& data)
{
    Bytes body{encoding};
    // The MIME type is Latin-1 with a single zero whatever the encoding byte says; that byte
    // governs the description alone.
    body = Append(body, EncodeText(kLatin1, mimeType, true));
    body.push_back(pictureType);
    body = Append(body, EncodeText(encoding, description, true));
    return Append(body, data);
}

Bytes UrlBody(const std::string& url)
{
    return FromText(url);
}

Bytes UserUrlBody(TextEncoding encoding, const std::string& description, const std::string& url)
{
    // The encoding applies to the description; the URL follows as plain bytes without a
    // terminator.
    return Append(Append({encoding}, EncodeText(encoding, description, true)), FromText(url));
}

Bytes UniqueFileIdentifierBody(const std::string& owner, const Bytes& identifier)
{
    return Append(EncodeText(kLatin1, owner, true), identifier);
}

Bytes TextListBody(TextEncoding encoding, const std::vector<std::string>& texts)
{
    Bytes body{encoding};
    // Terminators stand between the texts and not after the last: "a" and "b" in Latin-1 give 00
    // 61 00 62. In kUtf16 each text carries its own byte order mark. An empty list leaves the
    // encoding byte alone.
    for (std::size_t i = 0; i < texts.size(); ++i)
        body = Append(body, EncodeText(encoding, texts[i], i + 1 < texts.size()));
    return body;
}

Bytes PopularimeterBody(const std::string& email, std::uint8_t rating, std::uint64_t counter, int counterBytes)
{
    Bytes body = Append(EncodeText(kLatin1, email, true), {rating});
    // With counterBytes 0 the counter is left out altogether, which the format allows; other
    // widths pad or cut it.
    return counterBytes > 0 ? Append(body, BigEndian(counter, counterBytes)) : body;
}

Bytes SyncedLyricsBody(TextEncoding encoding, const std::string& language, std::uint8_t timeFormat,
                       std::uint8_t contentType, const std::string& description,
                       const std::vector<std::pair<std::uint32_t, std::string>>& lines)
{
    // The language is copied as it is, without the padding that CommentBody does, so it should be
    // three letters.
    Bytes body = Append(Append({encoding}, FromText(language)), {timeFormat, contentType});
    body = Append(body, EncodeText(encoding, description, true));
    for (const auto& [time, text] : lines)
        body = Append(Append(body, EncodeText(encoding, text, true)), BigEndian(time, 4));
    return body;
}

Bytes Picture22Body(TextEncoding encoding, const std::string& format, std::uint8_t pictureType,
                    const std::string& description, const Bytes& data)
{
    // The 2.2 picture frame has a three-letter format such as PNG in place of a MIME type. Its
    // width is fixed, so no terminator follows.
    Bytes body = Append({encoding}, FromText(format));
    body.push_back(pictureType);
    return Append(Append(body, EncodeText(encoding, description, true)), data);
}

Bytes ChapterBody(const std::string& elementId, std::uint32_t start, std::uint32_t end, const Bytes& subFrames)
{
    Bytes body = EncodeText(kLatin1, elementId, true);
    // After the start and end times come the two byte offsets; all ones there tell a reader to go
    // by the times.
    for (const std::uint32_t field : {start, end, 0xFFFFFFFFu, 0xFFFFFFFFu})
        body = Append(body, BigEndian(field, 4));
    return Append(body, subFrames);
}

Bytes FrameBytes(int version, const std::string& id, std::uint16_t flags, const Bytes& body)
{
    return Append(FrameHeader(version, id, static_cast<std::uint32_t>(body.size()), flags), body);
}

Bytes ExtendedHeaderV23(std::uint32_t paddingSize, const Bytes& crc)
{
    const bool withCrc = !crc.empty();
    // The size leaves out its own four bytes: two flag bytes and four of padding size make 6, and
    // a four-byte checksum makes 10. The flag bit and the larger size are set together, so crc has
    // to be empty or four bytes long.
    Bytes header = BigEndian(withCrc ? 10 : 6, 4);
    header = Append(header, {static_cast<std::uint8_t>(withCrc ? 0x80 : 0), 0});
    return Append(Append(header, BigEndian(paddingSize, 4)), crc);
}

// In 2.4 the size counts itself: four size bytes, the flag byte count, the flags, a zero length
// for the update flag, then length 1 and the restrictions byte make 9.
Bytes ExtendedHeaderV24(std::uint8_t restrictions)
{
    // Size, one flag byte: tag is an update (no data), restrictions (one byte).
    return Append(SynchSafe(9), {1, 0x50, 0, 1, restrictions});
}

Bytes Footer(const Bytes& tag)
{
    // Repeats version, flags and size from the tag's header (bytes 3 to 9) behind the reversed
    // marker, so tag has to hold at least ten bytes.
    return Append(FromText("3DI"), Bytes(tag.begin() + 3, tag.begin() + 10));
}

Bytes NestedChapterTag(int depth, const std::string& title)
{
    // Every CHAP holds the next one as its only embedded frame, so the
    // frames' headers and fixed fields follow one another and the sizes
    // shrink by one level's bytes each.
    const Bytes fixed = ChapterBody("c", 0, 1000, {});
    // The fixed part is 18 bytes: "c" with its zero and four four-byte fields. With the ten-byte
    // frame header a level takes 28.
    const std::size_t level = 10 + fixed.size();
    Bytes body = FrameBytes(4, "TIT2", 0, TextBody(kLatin1, title));
    body.reserve(body.size() + level * static_cast<std::size_t>(depth));
    for (int i = 0; i < depth; ++i) {
        // The size covers this level and the deeper ones without its own header. For depth 3 the
        // sizes are 74, 46 and 18, the last being a chapter with no frames inside. The title frame
        // stands before the outermost chapter, so a depth of 0 gives a tag with the title alone.
        const auto size = static_cast<std::uint32_t>(level * static_cast<std::size_t>(depth - i) - 10);
        body = Append(Append(Append(body, FromText("CHAP")), SynchSafe(size)), {0, 0});
        body = Append(body, fixed);
    }
    Bytes tag{'I', 'D', '3', 4, 0, 0};
    return Append(Append(tag, SynchSafe(static_cast<std::uint32_t>(body.size()))), body);
}

ID3v2Builder& ID3v2Builder::frame(const std::string& id, const Bytes& body, std::uint16_t flags)
{
    return frameWithSize(id, body, static_cast<std::uint32_t>(body.size()), flags);
}

ID3v2Builder& ID3v2Builder::frameWithSize(const std::string& id, const Bytes& body, std::uint32_t declaredSize,
                                          std::uint16_t flags)
{
    // The declared size goes into the header while the body is added whole, so the two may differ.
    return rawFrame(Append(FrameHeader(version_, id, declaredSize, flags), body));
}

ID3v2Builder& ID3v2Builder::compressedFrame(const std::string& id, const Bytes& body)
{
    const Bytes deflated = ZlibCompress(body);
    const auto size = static_cast<std::uint32_t>(body.size());
    // The uncompressed size goes ahead of the deflated bytes and counts towards the frame size. In
    // 2.3 it is a plain number that the compression flag implies; in 2.4 it is synchsafe and has a
    // flag of its own.
    if (version_ == 3)
        return frame(id, Append(BigEndian(size, 4), deflated), kV23Compressed);
    return frame(id, Append(SynchSafe(size), deflated), kV24Compressed | kV24DataLength);
}

ID3v2Builder& ID3v2Builder::raw(const Bytes& bytes)
{
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
}

ID3v2Builder& ID3v2Builder::rawFrame(const Bytes& bytes)
{
    // Keeps the frame's bytes separately as well as in the body. Bytes added through raw() or
    // padding() do not enter frames_.
    frames_.push_back(bytes);
    return raw(bytes);
}

ID3v2Builder& ID3v2Builder::padding(std::size_t count)
{
    // The zeros go in at this point of the call order and count towards the tag size, so padding
    // belongs after the last frame.
    return raw(Bytes(count, 0));
}

ID3v2Builder& ID3v2Builder::headerFlags(std::uint8_t flags)
{
    flags_ = flags;
    return *this;
}

ID3v2Builder& ID3v2Builder::unsynchronised()
{
    // Only noted here and applied in build(), so it covers bytes added later too. Frame headers
    // keep the sizes from before the zeros go in.
    unsynchronised_ = true;
    return *this;
}

ID3v2Builder& ID3v2Builder::declaredSize(std::uint32_t size)
{
    // A separate flag marks the override, so that a declared size of 0 can be told from none.
    hasDeclaredSize_ = true;
    declaredSize_ = size;
    return *this;
}

Bytes ID3v2Builder::build() const
{
    // Unsynchronisation comes before the size is taken, because the tag size counts the inserted
    // zeros. The ten header bytes stay out of both.
    const Bytes body = unsynchronised_ ? Unsynchronise(body_) : body_;
    const std::uint8_t flags = unsynchronised_ ? static_cast<std::uint8_t>(flags_ | 0x80) : flags_;
    const std::uint32_t size = hasDeclaredSize_ ? declaredSize_ : static_cast<std::uint32_t>(body.size());
    Bytes tag{'I', 'D', '3', static_cast<std::uint8_t>(version_), 0, flags};
    return Append(Append(tag, SynchSafe(size)), body);
}

Bytes AudioFrames(int count)
{
    // 417 is the length that this Layer III header gives at 128 kbit/s and 44100 Hz without
    // padding, 144 * 128000 / 44100 rounded down, so each frame ends where the next header starts.
    Bytes frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0x00;
    Bytes audio;
    for (int i = 0; i < count; ++i)
        audio = Append(audio, frame);
    return audio;
}

Bytes Trailer(const std::string& title)
{
    Bytes trailer = FromText("TAG");
    Bytes field = FromText(title);
    // Cuts or pads the title to its 30 bytes, so the fields after it keep their places. The zeros
    // then run up to offset 127, and the last byte is the genre.
    field.resize(30, 0);
    trailer = Append(trailer, field);
    trailer.resize(127, 0);
    trailer.push_back(12);
    return trailer;
}

} // namespace kestrel::test
