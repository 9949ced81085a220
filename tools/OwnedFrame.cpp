/*
 * Collects from a tag's listing the frames tied to an owner or an email, and compares two such
 * collections. The listing is walked once: parsed frames are kept with owner and body, while
 * unparsed ones leave only their kind, which afterwards decides whether ownerless entries of that
 * kind may stay.
 */
#include "OwnedFrame.h"

#include "TagFields.h"

#include <kestrel/FramesV2.h>

#include <algorithm>

#include "id3v2/V22FrameIDs.h"

namespace kestrel::tool {

namespace {

// The kinds of an owner, by their ID3v2.3 ids; empty for another.
std::string OwnedKind(const std::string& id)
{
    std::string kind = id3v2::V23FormOfID(id);
    return kind == "PRIV" || kind == "UFID" || kind == "POPM" ? kind : std::string();
}

} // namespace

std::vector<OwnedFrame> OwnedFrames(const FramesV2& frames)
{
    std::vector<OwnedFrame> owned;
    std::vector<std::string> rawKinds;
    for (const auto& frame : frames) {
        const std::string kind = OwnedKind(frame->ID());
        if (kind.empty())
            continue;
        if (!frame->Parsed()) {
            rawKinds.push_back(kind);
            continue;
        }
        owned.push_back(
            {kind, kind == "POPM" ? frame->Email() : frame->Owner(), frame->Body(), ListedFrameField(*frame)});
    }
    // This waits for the end of the loop because the raw frame may come after the ownerless one it
    // rules out.
    std::erase_if(owned, [&](const OwnedFrame& frame) {
        return frame.owner.empty() && std::find(rawKinds.begin(), rawKinds.end(), frame.id) != rawKinds.end();
    });
    return owned;
}

bool SameOwnedFrames(std::vector<OwnedFrame> one, std::vector<OwnedFrame> other)
{
    const auto byKey = [](const OwnedFrame& a, const OwnedFrame& b) { return a.Key() < b.Key(); };
    std::sort(one.begin(), one.end(), byKey);
    std::sort(other.begin(), other.end(), byKey);
    // With both ends given, lists of different length are unequal, so duplicates count.
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](const OwnedFrame& a, const OwnedFrame& b) { return a.Key() == b.Key(); });
}

} // namespace kestrel::tool
