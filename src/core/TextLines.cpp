/*
 * Splits and checks text for the line-based parsers. They pass the text through CheckedUtf8 once,
 * then call NextLine with the same `start` until it returns false, and report errors through
 * Refuse.
 */
#include "core/TextLines.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <charconv>

#include <utf8.h>

namespace kestrel::textlines {

void Refuse(std::string_view format, std::size_t line, const std::string& why)
{
    throw Error(kInvalidArgument, std::string(format) + " line " + std::to_string(line) + ": " + why);
}

std::string_view CheckedUtf8(std::string_view text, std::string_view format)
{
    // Line breaks before the bad byte plus one give its line.
    if (const auto invalid = utf8::find_invalid(text.begin(), text.end()); invalid != text.end())
        Refuse(format, static_cast<std::size_t>(1 + std::count(text.begin(), invalid, '\n')), "the text is not UTF-8");
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

bool NextLine(std::string_view text, std::size_t& start, std::string_view& line)
{
    if (start > text.size())
        return false;
    const std::size_t end = std::min(text.find('\n', start), text.size());
    line = Trimmed(text.substr(start, end - start));
    // Moves past the end after the last line, so the next call stops. Text that ends with a line
    // break gives one more, empty line.
    start = end + 1;
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t Number(std::string_view digits)
{
    std::int64_t value = 0;
    // Only overflow and a missing number give -1; characters after the digits are ignored, so
    // callers check with IsDigits.
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return parsed.ec == std::errc() ? value : -1;
}

} // namespace kestrel::textlines
