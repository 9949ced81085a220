/*
 * Converts between UTF-8 and ISO-8859-1, where a byte's value is its code point. RepairUtf8 comes
 * first wherever UTF-8 is taken in, because the decoding after it is unchecked and relies on valid
 * input. AsBytes and FitsLatin1 build on these conversions.
 */
#include "core/Latin1.h"

#include <iterator>

#include <kestrel/Latin1.h>

#include <utf8.h>

namespace kestrel::latin1 {

std::string RepairUtf8(const std::string& text)
{
    auto valid = utf8::find_invalid(text.begin(), text.end());
    if (valid == text.end())
        return text;
    std::string out(text.begin(), valid);
    // `at` stands on an invalid byte at the start of every round. That byte is written as a
    // two-byte sequence, 0xE9 as 0xC3 0xA9, and the valid stretch after it is copied unchanged.
    // Such a byte is at least 0x80, so two bytes are right.
    for (auto at = valid; at != text.end();) {
        const auto byte = static_cast<unsigned char>(*at++);
        out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        const auto next = utf8::find_invalid(at, text.end());
        out.append(at, next);
        at = next;
    }
    return out;
}

std::string FromUtf8(const std::string& utf8)
{
    const std::string text = RepairUtf8(utf8);
    std::string out;
    out.reserve(text.size());
    for (auto it = text.begin(); it != text.end();) {
        const std::uint32_t point = utf8::unchecked::next(it);
        // One byte per code point, so a character outside the range becomes a single '?' however
        // long its UTF-8 was.
        out.push_back(point <= 0xFF ? static_cast<char>(point) : '?');
    }
    return out;
}

// Run for every text of every frame read: code points up to 0x7F are one
// byte, 0x80 to 0xFF two.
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
    const std::string text = RepairUtf8(utf8);
    for (auto it = text.begin(); it != text.end();)
        if (utf8::unchecked::next(it) > 0xFF)
            return false;
    return true;
}

Value AsBytes(const Value& value)
{
    if (value.kind() == Value::Kind::Bytes)
        return value;
    const std::string bytes = FromUtf8(value.text());
    return Value(ByteString(bytes.begin(), bytes.end()));
}

} // namespace kestrel::latin1

namespace kestrel {

bool FitsLatin1(const std::string& Text)
{
    return latin1::Fits(Text);
}

} // namespace kestrel
