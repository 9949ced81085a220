#pragma once

#include <cstdint>
#include <string>

#include "frames/TagEngine.h"

namespace kestrel {

// Frame identifiers of the catalogue whose records the loading and saving
// treat apart.
enum FrameKind : std::int32_t {
    kFramePicture = 2,               // APIC
    kFrameComment = 3,               // COMM
    kFramePrivate = 15,              // PRIV
    kFramePlayCounter = 16,          // PCNT
    kFrameUniqueFileIdentifier = 63, // UFID
    kFrameFirstUrl = 66,             // WCOM; WCOP ... WPUB follow
    kFrameUserUrl = 74,              // WXXX
};

// The field that holds a record's main value, by its frame kind.
inline engine::FieldID ValueField(std::int32_t eType)
{
    if (eType == kFramePicture || eType == kFrameUniqueFileIdentifier)
        return engine::kFieldData;
    if (eType == kFramePlayCounter)
        return engine::kFieldCounter;
    if (eType >= kFrameFirstUrl && eType <= kFrameUserUrl)
        return engine::kFieldUrl;
    return engine::kFieldText;
}

// The same for a record that may name a frame outside the catalogue by its
// own id (kind 0): such a link frame (WFED) holds a URL.
inline engine::FieldID ValueField(std::int32_t eType, const std::string& frameID)
{
    if (eType == 0 && !frameID.empty() && frameID[0] == 'W')
        return engine::kFieldUrl;
    return ValueField(eType);
}

} // namespace kestrel
