#pragma once

#include <cstdint>
#include <string>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// Reads the file's ID3v2 tag into the tag object. Returns 0
// when it was read (a file without a tag included), else the error number.
std::int32_t ReadID3v2(ID3Tag& tag, const std::string& file);

} // namespace kestrel::tool
