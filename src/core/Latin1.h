#pragma once

#include <kestrel/Value.h>

#include <string>

namespace kestrel::latin1 {

// ISO-8859-1 is the 8-bit code page of the ID3v1 trailer and of 8-bit byte
// data: every byte is one code point, so bytes survive any round trip.

// The text itself when it is valid UTF-8. Otherwise every byte that is not
// part of a valid sequence is taken as the ISO-8859-1 character of its
// value, which is what a client that passes 8-bit text means; a decoder
// that refuses the text would leave nothing of it.
std::string RepairUtf8(const std::string& text);
// UTF-8 (repaired as above) to ISO-8859-1; a character outside it becomes '?'.
std::string FromUtf8(const std::string& utf8);
// ISO-8859-1 to UTF-8.
std::string ToUtf8(const std::string& latin1);
// True when every character of the (repaired) UTF-8 text lies in ISO-8859-1.
bool Fits(const std::string& utf8);
// Byte data as it stands (shared, not copied); any other value as the
// ISO-8859-1 bytes of its text.
Value AsBytes(const Value& value);

} // namespace kestrel::latin1
