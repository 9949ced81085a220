/*
 * Turns a genre argument into the trailer's byte and the ID3v2 text together. ParseGenre tries the
 * empty text, then a number, then the names of the table, and otherwise keeps the text as given.
 */
#include "GenreArgument.h"

#include "GenreNames.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace kestrel::tool {

namespace {

bool SameLetters(const std::string& a, const std::string& b)
{
    // With both ends given, equal compares the lengths too, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

Genre ParseGenre(const std::string& argument)
{
    const std::vector<std::string> names = GenreNames();
    if (argument.empty())
        return {};
    if (std::all_of(argument.begin(), argument.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // stoul would throw on a very long number, so more than three digits become 256
        // unconverted and are refused below; "0017" is too.
        const unsigned long number = argument.size() <= 3 ? std::stoul(argument) : 256;
        if (number > 255)
            throw CLI::ValidationError("--genre", "a genre number goes from 0 to 255");
        // 255 is the trailer's "no genre": no TCON frame either.
        if (number == kNoGenre)
            return {kNoGenre, ""};
        return {static_cast<std::uint8_t>(number), number < names.size() ? names[number] : argument};
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (SameLetters(argument, names[i]))
            return {static_cast<std::uint8_t>(i), names[i]};
    }
    return {kNoGenre, argument};
}

} // namespace kestrel::tool
