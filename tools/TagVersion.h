#pragma once

#include <string>

namespace kestrel::tool {

// True when the file starts with an ID3v2.4 tag header. Such a tag keeps
// its version when it is written, so its date goes into TDRC.
bool HoldsID3v24Tag(const std::string& file);

} // namespace kestrel::tool
