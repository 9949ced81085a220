#pragma once

#include <cstdint>
#include <string>

#include "legacy/TagEngine.h"
#include "id3v2/FrameTable.h"

namespace kestrel {

// Frame identifiers of the catalogue whose records the loading and saving
// treat apart.
inline constexpr std::int32_t kFramePicture = id3v2::NumberOf("APIC");
inline constexpr std::int32_t kFrameComment = id3v2::NumberOf("COMM");
inline constexpr std::int32_t kFramePrivate = id3v2::NumberOf("PRIV");
inline constexpr std::int32_t kFrameUniqueFileIdentifier = id3v2::NumberOf("UFID");
inline constexpr std::int32_t kFrameUserText = id3v2::NumberOf("TXXX");
inline constexpr std::int32_t kFrameLyrics = id3v2::NumberOf("USLT");
inline constexpr std::int32_t kFrameUserUrl = id3v2::NumberOf("WXXX");

// The field that holds a record's main value by the kind of its frame.
inline engine::FieldID ValueField(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Picture:
    case FrameKind::UniqueFileIdentifier:
        return engine::kFieldData;
    case FrameKind::PlayCounter:
        return engine::kFieldCounter;
    case FrameKind::Link:
    case FrameKind::UserLink:
        return engine::kFieldUrl;
    default:
        return engine::kFieldText;
    }
}

// The same by the record's frame identifier.
inline engine::FieldID ValueField(std::int32_t eType)
{
    const id3v2::FrameRow* row = id3v2::FindNumberedRow(eType);
    return ValueField(row ? row->kind : FrameKind::Other);
}

// The same for a record that may name a frame outside the catalogue by its
// own id (identifier 0): such a link frame (WFED) holds a URL.
inline engine::FieldID ValueField(std::int32_t eType, const std::string& frameID)
{
    if (eType == 0 && !frameID.empty() && frameID[0] == 'W')
        return engine::kFieldUrl;
    return ValueField(eType);
}

} // namespace kestrel
