/*
 * Collects the frames of a tag that are keyed by owner or email, and compares two such
 * collections. The catalogue row of a frame decides whether it belongs and which of the two is its
 * key.
 */
#include "OwnedFrame.h"

#include "TagFields.h"

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>

#include <algorithm>

namespace kestrel::tool {

namespace {

// The kinds keyed by an owner or e-mail (PRIV, UFID, POPM), by their
// ID3v2.3 ids; nothing for another.
std::optional<CatalogueRow> OwnedKind(const std::string& id)
{
    const std::optional<CatalogueRow> row = Catalogue::Find(id);
    if (!row || (row->KeyRule() != FrameKeyRule::Owner && row->KeyRule() != FrameKeyRule::Email))
        return std::nullopt;
    return row;
}

} // namespace

std::vector<OwnedFrame> OwnedFrames(const FramesV2& frames)
{
    std::vector<OwnedFrame> owned;
    std::vector<std::string> rawKinds;
    for (const auto& frame : frames) {
        const std::optional<CatalogueRow> row = OwnedKind(frame->ID());
        if (!row)
            continue;
        const std::string kind(row->ID());
        if (!frame->Parsed()) {
            rawKinds.push_back(kind);
            continue;
        }
        owned.push_back({kind, row->KeyRule() == FrameKeyRule::Email ? frame->Email() : frame->Owner(), frame->Body(),
                         ListedFrameField(*frame)});
    }
    // Done after the loop, since a raw frame may come later in the tag than the ownerless one that
    // it rules out.
    std::erase_if(owned, [&](const OwnedFrame& frame) {
        return frame.owner.empty() && std::find(rawKinds.begin(), rawKinds.end(), frame.id) != rawKinds.end();
    });
    return owned;
}

// Sorts its own copies, so the callers' lists keep their order. Repeated frames count: two equal
// ones do not match a single one. The field text is not in Key and makes no difference.
bool SameOwnedFrames(std::vector<OwnedFrame> one, std::vector<OwnedFrame> other)
{
    const auto byKey = [](const OwnedFrame& a, const OwnedFrame& b) { return a.Key() < b.Key(); };
    std::sort(one.begin(), one.end(), byKey);
    std::sort(other.begin(), other.end(), byKey);
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](const OwnedFrame& a, const OwnedFrame& b) { return a.Key() == b.Key(); });
}

} // namespace kestrel::tool
