/*
 * Matches a record's 2.2 id by its 2.3 form and looks up its catalogue texts by eType.
 */
#include "legacy/clsID3Frame.h"

#include "legacy/FrameCatalogue.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/FrameTable.h"

namespace kestrel {

bool clsID3Frame::IsShortFrame(const std::string& id) const
{
    // A record without an id matches nothing, not even an empty `id`.
    return !sFrameID.empty() && id3v2::V23FrameID(id3v2::TrimmedFrameID(sFrameID)) == id;
}

std::string clsID3Frame::FrameAbbr() const
{
    return modConst::FrameInfo(eType, 1).text();
}

std::string clsID3Frame::FrameTitle() const
{
    return modConst::FrameInfo(eType, 2).text();
}

} // namespace kestrel
