#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cstdlib>

#include "collections/CommentsV2State.h"
#include "collections/FramesV2State.h"
#include "collections/PicturesV2State.h"
#include "legacy/FrameKinds.h"
#include "legacy/clsID3MP3.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// Whether the records stand, one by one in tag order, for the frames of the
// written tag that hold something, each by the handle of its own frame.
bool StandForWrittenFrames(const FrameList& records, const id3v2::Document& written)
{
    std::size_t i = 0;
    for (const id3v2::DocumentFrame* frame : written.readFrames()) {
        if (!frame->holds())
            continue;
        if (i == records.size() || records[i]->hFrame != frame->handle)
            return false;
        ++i;
    }
    return i == records.size();
}

} // namespace

// The frame list becomes that of the written tag: deleted records leave it,
// new ones become ordinary records with the handles of their frames, and
// the items that made them are tied to them by those handles. A later
// write therefore pairs records and frames as a write right after a read
// would.
void ID3Tag::State::MirrorWrittenTag(const PictureFold& pictures, const CommentFold& comments, clsID3MP3& container)
{
    FrameList& frames = Frames();
    // Records and items of a read that left data in the file would fetch it
    // from a file that the write changed: they are made anew from the tag
    // written, which holds all its data.
    const bool leftData = docV2 && docV2->leftData();
    // Each record takes the handle of its frame in the written tag.
    const std::vector<std::uint64_t>& handles = container.WrittenHandles;
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i]->hFrame = i < handles.size() ? handles[i] : 0;
    // An item whose record went keeps its content as a pending new item.
    for (const auto& [picture, frame] : pictures) {
        if (!frame)
            continue;
        PictureV2::State& item = PictureV2::State::Of(*picture);
        item.mbChanged = false;
        item.mbNew = frame->bDeleted;
        item.mhFrame = frame->bDeleted ? 0 : frame->hFrame;
    }
    // A comment read from its frame counts as changed, so it stays so.
    for (const auto& [comment, frame] : comments) {
        if (!frame)
            continue;
        CommentV2::State& item = CommentV2::State::Of(*comment);
        item.mbNew = frame->bDeleted;
        item.mhFrame = frame->bDeleted ? 0 : frame->hFrame;
    }
    kestrel::PicturesV2::State::Of(*Pictures()).mcolDeletedFrames.clear();
    kestrel::CommentsV2::State::Of(*Comments()).mcolDeletedFrames.clear();

    std::erase_if(frames, [](const auto& frame) { return frame->bDeleted; });
    std::int32_t index = 0;
    for (const auto& frame : frames) {
        frame->bNew = frame->bChanged = false;
        frame->lIndex = ++index;
    }
    lFrameCountV2 = index;

    // The engine may leave out a frame that it cannot write (an unknown kind,
    // an empty one), drop or convert frames, or make a record's text the
    // only frame of its kind. Then the records no longer stand for the
    // frames of the written tag one by one in tag order, and they are made
    // anew from its document. The listing of the frames is always that of
    // the written tag.
    std::shared_ptr<id3v2::Document> written = container.WrittenDocument;
    if (!written)
        written = std::make_shared<id3v2::Document>(std::make_shared<const ByteString>(container.RenderedTag()),
                                                    "the ID3v2 tag in memory");
    docV2 = written;
    colFrameListingV2.Reset(written, eReadPageV2);
    lTagVersionV2 = written->version();
    if (leftData || !StandForWrittenFrames(frames, *written)) {
        clsID3MP3 check;
        check.LeavePictureData = true;
        if (const std::int32_t readCode = check.SetDocument(written); readCode == 1 || readCode == 2)
            ReadWrittenTag(check.ColFrames);
    }
    ChaptersAfterWrite();
}

// As a read would, but into the collections that clients may hold.
void ID3Tag::State::ReadWrittenTag(const std::shared_ptr<FrameList>& frames)
{
    colFramesV2 = frames;
    lFrameCountV2 = static_cast<std::int32_t>(frames->size());
    kestrel::PicturesV2::State::Of(*Pictures()).mcolItems =
        kestrel::PicturesV2::State::Of(*FramesToPictures()).mcolItems;
    kestrel::CommentsV2::State::Of(*Comments()).mcolItems =
        kestrel::CommentsV2::State::Of(*FramesToComments()).mcolItems;
}

} // namespace kestrel
