#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace kestrel {

// One ID3v2 frame in memory, with the marks that tell the saving what to do
// with it. Records are shared between the frame list of a tag object and
// the frame container during a write.
class clsID3Frame {
public:
    bool bUNICODE = false;      // the frame's text encoding is not ISO-8859-1
    std::int32_t eType = 0;     // frame identifier of the catalogue
    std::int32_t lFieldCnt = 0; // unused, stays 0
    Value vValue;               // the frame's main content
    std::int32_t lIndex = 0;    // 1-based position when the record was made
    std::string sDescription;
    std::string sMIMEType;
    std::int32_t lPictureType = 0;
    bool bDeleted = false;
    bool bNew = false;
    bool bChanged = false;
    Value vLanguage;
    std::string Key; // "Pic<n>" / "Comm<n>" for loaded pictures and comments

    void Delete() { bDeleted = true; }
    std::string FrameAbbr() const;
    std::string FrameTitle() const;
};

} // namespace kestrel
