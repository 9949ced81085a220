#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace kestrel::id3v2 {
struct FrameRow;
}

namespace kestrel::modConst {

// The frame catalogue: frame identifiers (the numbers of clsID3Frame::eType
// and of numeric frame names), four-character frame names and titles.

// The identifier of a frame name as clients give it; 0 for a name that is
// not listed. "APIC" and "COMM" give 0 too: pictures and comments are
// reached through their own collections. "TPE1" gives 48.
std::int32_t FrameIDFromName(const std::string& FrameName);
// The same for the row of the name (id3v2::FindLaterRow), found already.
std::int32_t FrameIDOfRow(const id3v2::FrameRow* row);

// InfoType 1: the frame name, 2: the title, both as text (empty texts for
// an identifier without a row); any other InfoType gives an empty value.
Value FrameInfo(std::int32_t FrameID, std::int32_t InfoType);

// The identifier of a frame of a tag by its four-character id, 1 to 74
// ("APIC" 2 and "COMM" 3 included); 0 for an id outside the catalogue.
std::int32_t FrameKindFromName(const std::string& FrameName);

// The four-character id that a frame of kind FrameID carries in a tag;
// empty for identifiers that name no frame of a tag (0, -1, 75 and above).
std::string FrameNameOfKind(std::int32_t FrameID);

} // namespace kestrel::modConst
