#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel::tool {

// The text as it may go to a terminal, escaped as `ls -b` escapes names:
// control characters (C0, DEL, C1) and bytes that are no UTF-8 become
// C escapes (\n, \t, \a ...) or \ooo, and a backslash \\, so that no file name
// or tag text can move the cursor, ring the bell or hide another line.
std::string Shown(const std::string& text);

// The text shown so, in double quotes: "Song".
std::string Quoted(const std::string& text);

// Bytes of the UTF-8 sequence of two or more bytes that starts at `i`, 0
// for none (an ASCII byte, a stray or overlong byte, a surrogate); `cp` takes
// its code point.
std::size_t Utf8SequenceAt(const std::string& s, std::size_t i, std::uint32_t& cp);

// True when the text is valid UTF-8.
bool IsUtf8(const std::string& text);

} // namespace kestrel::tool
