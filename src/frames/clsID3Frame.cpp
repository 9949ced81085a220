/*
 * Looks up a record's abbreviation and title by its current eType, storing neither in the record.
 */
#include "frames/clsID3Frame.h"

#include "frames/FrameCatalogue.h"

namespace kestrel {

std::string clsID3Frame::FrameAbbr() const
{
    return modConst::FrameInfo(eType, 1).text();
}

std::string clsID3Frame::FrameTitle() const
{
    return modConst::FrameInfo(eType, 2).text();
}

} // namespace kestrel
