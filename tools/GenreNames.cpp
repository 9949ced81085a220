/*
 * Splits the library's genre list into names and uses them to label numeric genre texts.
 * GenreNames splits anew at each call, while GenreFrameText keeps one list.
 */
#include "GenreNames.h"

#include <kestrel/ID3Tag.h>

#include <charconv>

namespace kestrel::tool {

std::vector<std::string> GenreNames()
{
    const std::string list = ID3Tag().GenreList();
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = list.find('|', start);
        // For the last name bar is npos, and substr cuts the huge length at the end of the list.
        names.push_back(list.substr(start, bar - start));
        if (bar == std::string::npos)
            return names;
        start = bar + 1;
    }
}

std::string GenreFrameText(const std::string& text)
{
    const bool parenthesised = text.size() > 2 && text.front() == '(' && text.back() == ')';
    const char* begin = text.data() + (parenthesised ? 1 : 0);
    const char* end = text.data() + text.size() - (parenthesised ? 1 : 0);
    unsigned number = 0;
    const auto parsed = std::from_chars(begin, end, number);
    // Only digits throughout count as a number: "80s" and "(4)Eurodisco" come back unchanged.
    if (begin == end || parsed.ec != std::errc() || parsed.ptr != end)
        return text;
    static const std::vector<std::string> names = GenreNames();
    if (number >= names.size())
        return text;
    return names[number] + " (" + std::to_string(number) + ")";
}

} // namespace kestrel::tool
