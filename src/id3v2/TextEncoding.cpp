/*
 * Turns the strings of ID3v2 fields into UTF-8 and back, choosing the form by the encoding byte.
 * FindTerminator gives the end of a string, DecodeText takes the bytes before it, and EncodeText
 * followed by AppendTerminator does the reverse. An encoding byte above 3 is not refused: it is
 * handled as UTF-8 ended by one zero byte.
 */
#include "id3v2/TextEncoding.h"

#include <algorithm>

#include "core/Latin1.h"
#include "core/Unicode.h"

namespace kestrel::id3v2 {

std::size_t FindTerminator(std::span<const std::uint8_t> bytes, std::size_t from, std::uint8_t encoding)
{
    if (TerminatorSize(encoding) == 1) {
        for (std::size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] == 0)
                return i;
        return bytes.size();
    }
    // Steps by whole code units from `from`: in 41 00 00 01 the zeros at 1 and 2 belong to two
    // different units and end nothing. An odd last byte is never taken for a terminator.
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i;
    return bytes.size();
}

std::string DecodeText(std::span<const std::uint8_t> bytes, std::uint8_t encoding)
{
    switch (encoding) {
    case kLatin1:
        return latin1::ToUtf8(std::string(bytes.begin(), bytes.end()));
    case kUtf16: {
        // Read before the mark is cut off below, since the byte order is lost with it.
        const bool bigEndian = HasBigEndianMark(bytes);
        if (HasByteOrderMark(bytes))
            bytes = bytes.subspan(2);
        return unicode::Utf16ToUtf8(bytes, bigEndian);
    }
    case kUtf16BE:
        return unicode::Utf16ToUtf8(bytes, true);
    default:
        return unicode::ValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
}

bool HasBigEndianMark(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
}

bool HasByteOrderMark(std::span<const std::uint8_t> bytes)
{
    return HasBigEndianMark(bytes) || (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE);
}

ByteString EncodeText(std::string_view utf8, std::uint8_t encoding, bool bigEndianMark)
{
    switch (encoding) {
    case kLatin1: {
        const std::string latin1 = latin1::FromUtf8(std::string(utf8));
        return ByteString(latin1.begin(), latin1.end());
    }
    case kUtf16: {
        const ByteString units = unicode::Utf8ToUtf16(utf8, bigEndianMark);
        // Two bytes more for the mark, which is written even when there are no units.
        ByteString out(units.size() + 2);
        out[0] = bigEndianMark ? 0xFE : 0xFF;
        out[1] = bigEndianMark ? 0xFF : 0xFE;
        std::copy(units.begin(), units.end(), out.begin() + 2);
        return out;
    }
    case kUtf16BE:
        return unicode::Utf8ToUtf16(utf8, true);
    default: {
        const std::string valid = unicode::ValidUtf8(utf8);
        return ByteString(valid.begin(), valid.end());
    }
    }
}

void AppendTerminator(ByteString& out, std::uint8_t encoding)
{
    out.insert(out.end(), TerminatorSize(encoding), 0);
}

} // namespace kestrel::id3v2
