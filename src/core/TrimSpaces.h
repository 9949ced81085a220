#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// The text without the spaces (U+0020) around it; tabs and NUL characters
// stay, as ID3 fields may hold them.
inline std::string TrimSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

} // namespace kestrel
