#pragma once

#include <kestrel/Value.h>

#include <string>

namespace kestrel::latin1 {

// ISO-8859-1 is the 8-bit code page of the ID3v1 trailer and of 8-bit byte
// data: every byte is one code point, so bytes survive any round trip.

// UTF-8 to ISO-8859-1; a character outside it becomes '?'.
std::string FromUtf8(const std::string& utf8);
// ISO-8859-1 to UTF-8.
std::string ToUtf8(const std::string& latin1);
// True when every character of the UTF-8 text lies in ISO-8859-1.
bool Fits(const std::string& utf8);
// Byte data as it stands (shared, not copied); any other value as the
// ISO-8859-1 bytes of its text.
Value AsBytes(const Value& value);

} // namespace kestrel::latin1
