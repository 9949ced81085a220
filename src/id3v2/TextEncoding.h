#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::id3v2 {

// The text encodings of ID3v2 fields, by the value of the encoding byte.
// UTF-16BE and UTF-8 are new in ID3v2.4.
enum Encoding : std::uint8_t {
    kLatin1 = 0,  // ISO-8859-1, terminated by one zero byte
    kUtf16 = 1,   // UTF-16 with a byte-order mark, terminated by two
    kUtf16BE = 2, // UTF-16 big-endian without a mark, terminated by two
    kUtf8 = 3,    // terminated by one zero byte
};

constexpr bool IsKnownEncoding(std::uint8_t encoding)
{
    return encoding <= kUtf8;
}

constexpr std::size_t TerminatorSize(std::uint8_t encoding)
{
    return encoding == kUtf16 || encoding == kUtf16BE ? 2 : 1;
}

// Where the terminator of a string starting at `from` lies (a two-byte one
// on a code-unit boundary); bytes.size() when the string runs to the end.
std::size_t FindTerminator(std::span<const std::uint8_t> bytes, std::size_t from, std::uint8_t encoding);

// One string without its terminator, as UTF-8. UTF-16 follows its mark;
// without one it is taken as little-endian, as Windows taggers write it.
std::string DecodeText(std::span<const std::uint8_t> bytes, std::uint8_t encoding);
// One string in the encoding, UTF-16 with a little-endian mark (FF FE)
// unless bigEndianMark asks for FE FF; characters that ISO-8859-1 lacks
// become '?'. No terminator.
ByteString EncodeText(std::string_view utf8, std::uint8_t encoding, bool bigEndianMark = false);
// Whether the bytes begin with the big-endian mark FE FF (false also for
// no mark at all).
bool HasBigEndianMark(std::span<const std::uint8_t> bytes);
// Whether the bytes begin with a UTF-16 byte-order mark, of either order.
bool HasByteOrderMark(std::span<const std::uint8_t> bytes);
void AppendTerminator(ByteString& out, std::uint8_t encoding);

// The encoding that the version can write: ID3v2.2 and 2.3 know only
// ISO-8859-1 and UTF-16.
constexpr std::uint8_t WritableEncoding(std::uint8_t encoding, std::uint8_t major)
{
    return major < 4 && encoding > kUtf16 ? std::uint8_t{kUtf16} : encoding;
}

} // namespace kestrel::id3v2
