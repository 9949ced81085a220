#pragma once

#include <string>

namespace kestrel::tool {

// The kind of a frame in words, by its catalogue name (a 2.3 id): the
// titles of the frames reached by name, then those of the kinds that the
// catalogue lacks (pictures, comments, the frames of ID3v2.4 and of
// iTunes). nullptr for a kind the tool does not know.
const char* FrameTitle(const std::string& name);

// The title for a column of `show`: a shorter form of the long ones
// ("Software/Hardware and settings used for encoding" -> "Encoder
// settings"), the title itself otherwise.
const char* ShortFrameTitle(const std::string& name);

} // namespace kestrel::tool
