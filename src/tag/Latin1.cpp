#include "tag/Latin1.h"

#include <iterator>

#include <taglib/tstring.h>

namespace kestrel::latin1 {

namespace {

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

std::string FromUtf8(const std::string& utf8)
{
    const TagLib::String text(utf8, TagLib::String::UTF8);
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
    return TagLib::String(utf8, TagLib::String::UTF8).isLatin1();
}

Value AsBytes(const Value& value)
{
    if (value.kind() == Value::Kind::Bytes)
        return value;
    const std::string bytes = FromUtf8(value.text());
    return Value(ByteString(bytes.begin(), bytes.end()));
}

} // namespace kestrel::latin1
