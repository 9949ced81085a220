#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::unicode {

// Conversions between the Unicode forms of ID3v2 text fields and the UTF-8
// of the library's side. Decoding never fails: whatever is not valid (a lone
// surrogate, an odd last byte, a bad UTF-8 sequence) becomes U+FFFD.

// UTF-16 code units in the given byte order, without a byte-order mark.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian);
// Valid UTF-8 to UTF-16 code units in the given byte order, no mark.
ByteString Utf8ToUtf16(std::string_view utf8, bool bigEndian);
// The bytes as UTF-8, every invalid sequence replaced.
std::string ValidUtf8(std::string_view bytes);

} // namespace kestrel::unicode
