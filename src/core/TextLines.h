#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Line-based text formats that clients hand in (LRC, chapter lists): their
// refusals name the line, as an editor shows it (from 1).
namespace kestrel::textlines {

// Throws kestrel::Error 5: "<format> line <n>: <why>".
[[noreturn]] void Refuse(std::string_view format, std::size_t line, const std::string& why);

// Refuses text that is not UTF-8, naming the first bad line; gives the text
// without a leading byte-order mark.
std::string_view CheckedUtf8(std::string_view text, std::string_view format);

// The next line of `text` from `start` (which moves past it), without its
// line break, carriage return and the blanks around it; false when the text
// is done.
bool NextLine(std::string_view text, std::size_t& start, std::string_view& line);

std::string_view Trimmed(std::string_view text);

// True for one or more ASCII digits and nothing else.
bool IsDigits(std::string_view text);
// The digits' number; -1 when it does not fit.
std::int64_t Number(std::string_view digits);

} // namespace kestrel::textlines
