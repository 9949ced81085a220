#pragma once

#include <string>
#include <vector>

namespace kestrel::tool {

// The library's genre table, by index.
std::vector<std::string> GenreNames();

} // namespace kestrel::tool
