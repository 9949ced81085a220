#pragma once

#include <string>
#include <string_view>

namespace kestrel::id3v2 {

// The four-character id that an ID3v2.2 frame takes in a 2.3 tag; empty
// for the 2.2 frames that 2.3 has no form for (CRM, the 2.2 LNK, unknown
// ids).
std::string_view V23FrameID(std::string_view v22Id);

// The id a listed frame goes by in an ID3v2.3 tag: a 2.2 id, also one
// padded into a 2.3 tag ("TT2 "), becomes its 2.3 id (empty when 2.3 has
// no form for it); any other id stays as it is.
std::string V23FormOfID(const std::string& id);

} // namespace kestrel::id3v2
