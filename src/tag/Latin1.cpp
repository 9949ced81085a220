#include "tag/Latin1.h"

#include <iterator>

#include <taglib/tstring.h>

namespace kestrel::latin1 {

namespace {

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The length of the valid UTF-8 sequence at `at`, 0 when none starts there:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::size_t SequenceAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

TagLib::String Decoded(const std::string& utf8)
{
    return TagLib::String(RepairUtf8(utf8), TagLib::String::UTF8);
}

} // namespace

std::string RepairUtf8(const std::string& text)
{
    std::size_t at = 0;
    std::size_t length = 0;
    while (at < text.size() && (length = SequenceAt(text, at)) != 0)
        at += length;
    if (at == text.size())
        return text;

    std::string out = text.substr(0, at);
    while (at < text.size()) {
        length = SequenceAt(text, at);
        if (length != 0) {
            out.append(text, at, length);
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at++]);
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
    return out;
}

std::string FromUtf8(const std::string& utf8)
{
    const TagLib::String text = Decoded(utf8);
    std::string out;
    out.reserve(text.size());
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wchar_t unit = *it;
        if (unit <= 0xFF) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        out.push_back('?');
        // A character beyond the BMP is one '?', not one per UTF-16 unit.
        if (IsHighSurrogate(unit) && std::next(it) != text.end())
            ++it;
    }
    return out;
}

// Run for every text of every frame read, so done here rather than through
// a TagLib::String: code points up to 0x7F are one byte, 0x80 to 0xFF two.
std::string ToUtf8(const std::string& latin1)
{
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
            continue;
        }
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
    return out;
}

bool Fits(const std::string& utf8)
{
    return Decoded(utf8).isLatin1();
}

Value AsBytes(const Value& value)
{
    if (value.kind() == Value::Kind::Bytes)
        return value;
    const std::string bytes = FromUtf8(value.text());
    return Value(ByteString(bytes.begin(), bytes.end()));
}

} // namespace kestrel::latin1
