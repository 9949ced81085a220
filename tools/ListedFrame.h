#pragma once

#include <string>

namespace kestrel {
class FrameV2;
}

namespace kestrel::tool {

// The identifier of a UFID frame when it is printable ASCII, as MusicBrainz
// ids are; empty otherwise.
std::string Identifier(const FrameV2& frame);

} // namespace kestrel::tool
