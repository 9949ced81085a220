#pragma once

#include <string>
#include <vector>

namespace kestrel::tool {

// The library's genre table, by index.
std::vector<std::string> GenreNames();

// A genre frame's text for people: each genre that it names (GenresOf),
// one of the ID3v1 table with its number ("(9)Metal" is "Metal (9)"), joined
// by " / "; a text without genres as it stands.
std::string GenreFrameText(const std::string& text);

} // namespace kestrel::tool
