#pragma once

#include <cstdint>
#include <string>

namespace kestrel::tool {

constexpr std::uint8_t kNoGenre = 255; // the trailer's "no genre"

// A genre given on the command line as a number or a name.
struct Genre {
    std::uint8_t byte = kNoGenre; // for the trailer; 255 (none) for a name outside the table
    std::string text;             // for the ID3v2 genre frame: the table's name when there is one
};

// Numbers 0 to 255 and the names of the genre table (any letter case) are
// taken; any other name goes into ID3v2 as it is and is 255 (none) in the
// trailer, whose genres are the table's alone. An empty text and 255 clear
// the ID3v2 genre. A number above 255 throws CLI::ValidationError.
Genre ParseGenre(const std::string& argument);

} // namespace kestrel::tool
