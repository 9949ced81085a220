#pragma once

#include <string>
#include <vector>

namespace kestrel::tool {

// The library's genre table, by index.
std::vector<std::string> GenreNames();

// A genre frame's text for people: the number form of ID3v2.3 ("(17)", or
// "17" as some taggers write it) with its name ("Rock (17)"); any other
// text as it stands.
std::string GenreFrameText(const std::string& text);

} // namespace kestrel::tool
