#include <kestrel/ID3Tag.h>

#include <algorithm>

#include "collections/CommentsV2State.h"
#include "collections/PicturesV2State.h"
#include "legacy/FrameKinds.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// Loaded records carry the id that the tag holds ("TT2" in 2.2 stands for
// TIT2 too); a record that a client added names its kind or its own id.
bool IsFrameOf(const clsID3Frame& frame, const std::string& id)
{
    if (frame.sFrameID.empty())
        return frame.eType != 0 && frame.FrameAbbr() == id;
    return frame.sFrameID == id || frame.IsFrame(id);
}

// No kind has both a description and an owner, so one key serves both.
bool KeyMatches(const clsID3Frame& frame, const std::string& key)
{
    return key.empty() || frame.sDescription == key || frame.sOwner == key;
}

// Items of a collection that no record stands for yet (added since the
// read) go with the frames of their description; those of records are
// removed with their records, so that the fold does not bring them back.
template <class Collection, class FrameOf, class Matches>
std::int32_t RemoveItems(Collection& items, const FrameOf& frameOf, const Matches& matches)
{
    std::int32_t removed = 0;
    for (std::int32_t position = items.Count(); position >= 1; --position) {
        const auto item = items.Item(Value(static_cast<double>(position)));
        if (matches(*item)) {
            items.Remove(Value(static_cast<double>(position)));
            removed += frameOf(*item) == 0 ? 1 : 0;
        }
    }
    return removed;
}

} // namespace

std::int32_t ID3Tag::RemoveFramesV2(const std::string& ID, const std::string& Key)
{
    std::vector<std::uint64_t> pictureFrames, commentFrames;
    std::int32_t removed = 0;
    bool pictures = false, comments = false;
    for (const auto& frame : state_->Frames()) {
        if (!IsFrameOf(*frame, ID))
            continue;
        const bool picture = frame->eType == kFramePicture, comment = frame->eType == kFrameComment;
        pictures = pictures || picture;
        comments = comments || comment;
        if (frame->bDeleted || !KeyMatches(*frame, Key))
            continue;
        frame->bChanged = true;
        frame->Delete();
        ++removed;
        if (frame->hFrame != 0)
            (picture ? pictureFrames : commentFrames).push_back(frame->hFrame);
    }
    const auto contains = [](const std::vector<std::uint64_t>& handles, std::uint64_t handle) {
        return std::find(handles.begin(), handles.end(), handle) != handles.end();
    };
    const auto frameOf = [](const auto& item) { return std::decay_t<decltype(item)>::State::Of(item).mhFrame; };
    const auto itemMatches = [&](const auto& item, const std::vector<std::uint64_t>& handles) {
        const std::uint64_t handle = frameOf(item);
        return handle == 0 ? Key.empty() || item.Description() == Key : contains(handles, handle);
    };
    // A tag without pictures or comments may have new ones in its collections.
    if (pictures || ID == "APIC")
        removed +=
            RemoveItems(*PicturesV2(), frameOf, [&](const PictureV2& p) { return itemMatches(p, pictureFrames); });
    if (comments || ID == "COMM")
        removed +=
            RemoveItems(*CommentsV2(), frameOf, [&](const CommentV2& c) { return itemMatches(c, commentFrames); });
    if (ID == "CHAP" || ID == "CTOC")
        state_->ChaptersAfterRemoval(ID == "CHAP" && removed > 0);
    return removed;
}

} // namespace kestrel
