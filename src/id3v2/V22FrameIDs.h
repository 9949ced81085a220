#pragma once

#include <string_view>

namespace kestrel::id3v2 {

// The four-character id that an ID3v2.2 frame takes in a 2.3 tag; empty
// for the 2.2 frames that 2.3 has no form for (CRM, the 2.2 LNK, unknown
// ids).
std::string_view V23FrameID(std::string_view v22Id);

} // namespace kestrel::id3v2
