#pragma once

#include <kestrel/Value.h>

#include <string>
#include <tuple>
#include <vector>

namespace kestrel {
class FramesV2;
}

namespace kestrel::tool {

// A frame that a tag holds one of an owner (UFID, PRIV) or an email (POPM),
// which copy gives whole.
struct OwnedFrame {
    std::string id;    // UFID, PRIV or POPM; the UFI and POP of an ID3v2.2 tag as those
    std::string owner; // the owner, or the email of POPM
    ByteString body;   // as FrameV2::Body gives it
    std::string field; // how a dry run names it: PRIV "owner"

    auto Key() const { return std::tie(id, owner, body); }
};

// The frames of those kinds in a tag's listing whose bodies were read, in
// tag order. Left out: those without an owner in a tag that holds a frame of
// their id as raw bytes, which a removal by owner could not tell apart.
std::vector<OwnedFrame> OwnedFrames(const FramesV2& frames);

// Whether two tags hold the same such frames, in any order.
bool SameOwnedFrames(std::vector<OwnedFrame> one, std::vector<OwnedFrame> other);

} // namespace kestrel::tool
