/*
 * Converts between UTF-16 bytes and UTF-8, replacing what is not valid instead of failing. Going
 * to UTF-8, surrogates are paired or replaced one unit at a time; going to UTF-16, ValidUtf8
 * cleans up the input first and the unchecked conversion follows.
 */
#include "core/Unicode.h"

#include <iterator>

#include <utf8.h>

namespace kestrel::unicode {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const std::uint8_t first = bytes[2 * i];
        const std::uint8_t second = bytes[2 * i + 1];
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size());
    auto sink = std::back_inserter(out);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t unit = unitAt(i);
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            // Each surrogate carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The low one is used up here and must be skipped.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // A surrogate is no code point of its own, and utf8::append throws on one.
            unit = kReplacement;
        }
        utf8::append(static_cast<char32_t>(unit), sink);
    }
    // The loop handles whole units only, so an odd last byte is accounted for here.
    if (bytes.size() % 2 != 0)
        utf8::append(static_cast<char32_t>(kReplacement), sink);
    return out;
}

ByteString Utf8ToUtf16(std::string_view utf8, bool bigEndian)
{
    // The unchecked conversion below does not look for bad sequences or a cut-off end, so it must
    // not see the raw input.
    const std::string valid = ValidUtf8(utf8);
    std::u16string units;
    units.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(units));
    ByteString out;
    out.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        const auto low = static_cast<std::uint8_t>(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

std::string ValidUtf8(std::string_view bytes)
{
    if (utf8::find_invalid(bytes.begin(), bytes.end()) == bytes.end())
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(out), kReplacement);
    return out;
}

} // namespace kestrel::unicode
