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

std::string ToUtf8(const std::string& latin1)
{
    return TagLib::String(latin1, TagLib::String::Latin1).to8Bit(true);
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
