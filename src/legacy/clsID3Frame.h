#pragma once

#include <kestrel/ByteView.h>
#include <kestrel/Value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DeferredBytes.h"

namespace kestrel {

// One ID3v2 frame in memory, with the marks that tell the saving what to do
// with it. Records are shared between the frame list of a tag object and
// the frame container during a write.
class clsID3Frame {
public:
    bool bUNICODE = false;      // the frame's text encoding is not ISO-8859-1
    std::int32_t eType = 0;     // frame identifier of the catalogue
    std::int32_t lFieldCnt = 0; // unused, stays 0
    Value vValue;               // the frame's main content (see vData)
    std::int32_t lIndex = 0;    // 1-based position when the record was made
    std::string sDescription;
    std::string sOwner; // owner of UFID and PRIV, email of POPM, as loaded; never written
    std::string sMIMEType;
    std::int32_t lPictureType = 0;
    bool bDeleted = false;
    bool bNew = false;
    bool bChanged = false;
    Value vLanguage;
    std::string Key; // "Pic<n>" / "Comm<n>" for loaded pictures and comments
    // The frame of the tag's document the record was loaded from; 0 for a
    // record the client added. Never reused for another frame.
    std::uint64_t hFrame = 0;
    // The id of the frame the record was loaded from, as the tag holds it;
    // for a record the client added, the id of a frame outside the
    // catalogue that it names ("TSOP"), else empty.
    std::string sFrameID;
    // The whole body of a frame that the client added as bytes: written as
    // it is, not from the fields above.
    std::optional<ByteString> oBody;

    // A loaded picture may leave its data in the tag's bytes as read
    // rather than copy it into vValue: then vValue is empty and this holds
    // it. HeldValue() moves it into vValue when it is wanted as a value.
    ByteView vData;
    // A picture whose data a read left in the file: vValue and vData are
    // empty, and this fetches the data when it is wanted.
    std::shared_ptr<const DeferredBytes> dData;

    // The byte data that vData or dData holds (fetched now for dData).
    ByteView Data() const { return vData.empty() && dData ? dData->bytes() : vData; }

    // The main content as a value, from vData when the record holds it there.
    const Value& HeldValue()
    {
        if (!vData.empty() || dData) {
            vValue = Value(Data().ToBytes());
            vData = ByteView();
            dData.reset();
        }
        return vValue;
    }
    // Whether the record holds no main content at all.
    bool IsEmpty() const { return vData.empty() && !dData && vValue.empty(); }
    void Delete() { bDeleted = true; }
    // A loaded frame outside the catalogue has kind 0 but keeps its own id:
    // it never stands for identifier 0, which names no frame of a tag.
    bool IsOfKind(std::int32_t kind) const { return eType == kind && (kind != 0 || sFrameID.empty()); }
    // The record stands for a frame of that four-character id: its own, or
    // the 2.3 form of an ID3v2.2 id (padded into a 2.3 tag, as iTunes does).
    bool IsFrame(const std::string& id) const
    {
        if (sFrameID.size() == 4 && sFrameID.back() != ' ' && sFrameID.back() != '\0')
            return sFrameID == id;
        return IsShortFrame(id);
    }
    // IsFrame for a record of a 2.2 id, plain or padded.
    bool IsShortFrame(const std::string& id) const;
    std::string FrameAbbr() const;
    std::string FrameTitle() const;
};

// The records of one tag in tag order.
using FrameList = std::vector<std::shared_ptr<clsID3Frame>>;

} // namespace kestrel
