#include <kestrel/ID3Tag.h>

#include <algorithm>

#include "legacy/FrameKinds.h"
#include "collections/CommentsV2State.h"
#include "collections/PicturesV2State.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"
#include "core/Latin1.h"

namespace kestrel {

namespace {

// Items find their records by the handle of their frame only; 0 finds none.
clsID3Frame* FindByHandle(FrameList& frames, std::int32_t frameId, std::uint64_t handle)
{
    if (handle == 0)
        return nullptr;
    const auto found = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return frame->eType == frameId && frame->hFrame == handle;
    });
    return found == frames.end() ? nullptr : found->get();
}

// The set of a collection property copies: the object keeps its own
// collection, whose former items count as removed and the copies as added.
// Setting the object's own collection changes nothing (a clear first would
// empty the source).
template <class Collection, class CopyItem>
void ReplaceItems(Collection& own, const Collection* other, CopyItem copyItem)
{
    if (other == &own)
        return;
    own.Clear();
    if (other)
        for (const auto& item : *other)
            copyItem(own, *item);
}

} // namespace

std::shared_ptr<kestrel::PicturesV2> ID3Tag::State::FramesToPictures()
{
    auto pictures = kestrel::PicturesV2::State::New();
    kestrel::PicturesV2::State& items = kestrel::PicturesV2::State::Of(*pictures);
    for (const auto& frame : Frames())
        if (frame->eType == kFramePicture) {
            // A record that a client filled with a text by frame number
            // gives the text's ISO-8859-1 bytes.
            const ByteView data =
                frame->vData.empty() ? PictureV2::State::ViewOf(latin1::AsBytes(frame->vValue)) : frame->vData;
            const auto item = items.AddFromFrame(data, frame->sMIMEType, frame->sDescription, frame->hFrame);
            PictureV2::State::Of(*item).mDeferred = frame->dData;
            PictureV2::State::Of(*item).mbytPictureType = static_cast<std::uint8_t>(frame->lPictureType);
        }
    return pictures;
}

// MusicMatch fields are comments too, but clients reach them through their
// own properties only.
std::shared_ptr<kestrel::CommentsV2> ID3Tag::State::FramesToComments()
{
    auto comments = kestrel::CommentsV2::State::New();
    kestrel::CommentsV2::State& items = kestrel::CommentsV2::State::Of(*comments);
    for (const auto& frame : Frames())
        if (frame->eType == kFrameComment && !IsMusicMatchDescription(frame->sDescription)) {
            const auto item = items.AddFromFrame(frame->vValue.text(), frame->sDescription, frame->hFrame);
            CommentV2::State::Of(*item).msLanguage = frame->vLanguage.text();
        }
    return comments;
}

void ID3Tag::PicturesV2(std::shared_ptr<kestrel::PicturesV2> newPicturesV2)
{
    ReplaceItems(*PicturesV2(), newPicturesV2.get(), [](kestrel::PicturesV2& own, const PictureV2& p) {
        const PictureV2::State& from = PictureV2::State::Of(p);
        const auto copy = kestrel::PicturesV2::State::Of(own).AddFromFrame(PictureV2::State::Of(p).Data(), p.MIMEType(),
                                                                           p.Description(), 0);
        PictureV2::State::Of(*copy).mvOwned = from.mvOwned;
        PictureV2::State& added = PictureV2::State::Of(*copy);
        added.mbNew = true;
        added.mbytPictureType = p.PictureType();
    });
}

void ID3Tag::CommentsV2(std::shared_ptr<kestrel::CommentsV2> newCommentsV2)
{
    ReplaceItems(*CommentsV2(), newCommentsV2.get(), [](kestrel::CommentsV2& own, const CommentV2& c) {
        const auto copy = kestrel::CommentsV2::State::Of(own).AddFromFrame(c.Comment(), c.Description(), 0);
        CommentV2::State& added = CommentV2::State::Of(*copy);
        added.mbNew = true;
        added.msLanguage = c.Language();
    });
}

ID3Tag::State::PictureFold ID3Tag::State::PicturesToFrames(kestrel::PicturesV2& pictures)
{
    PictureFold folded;
    for (const auto& p : pictures) {
        const PictureV2::State& item = PictureV2::State::Of(*p);
        if (item.mbChanged || item.mbNew)
            folded.emplace_back(p, SetPictureFrame(kFramePicture, item.Data(), item.mvOwned, p->Description(),
                                                   p->MIMEType(), item.mhFrame, p->PictureType()));
    }
    for (const std::uint64_t frame : kestrel::PicturesV2::State::Of(pictures).mcolDeletedFrames)
        SetPictureFrame(kFramePicture, ByteView(), Value(), "", "", frame, 0);
    return folded;
}

ID3Tag::State::CommentFold ID3Tag::State::CommentsToFrames(kestrel::CommentsV2& comments)
{
    CommentFold folded;
    for (const auto& c : comments) {
        const CommentV2::State& item = CommentV2::State::Of(*c);
        if (item.mbChanged || item.mbNew)
            folded.emplace_back(
                c, SetCommentFrame(kFrameComment, c->Comment(), c->Description(), item.mhFrame, c->Language()));
    }
    for (const std::uint64_t frame : kestrel::CommentsV2::State::Of(comments).mcolDeletedFrames)
        SetCommentFrame(kFrameComment, "", "", frame, "");
    return folded;
}

// A picture's record is rewritten whenever the item asks, without comparing;
// an item without data deletes its record, or adds none.
clsID3Frame* ID3Tag::State::SetPictureFrame(std::int32_t frameId, const ByteView& data, const Value& owned,
                                            const std::string& description, const std::string& mimeType,
                                            std::uint64_t handle, std::uint8_t pictureType)
{
    clsID3Frame* frame = FindByHandle(Frames(), frameId, handle);
    if (!frame) {
        if (data.empty())
            return nullptr;
        clsID3Frame& added =
            AddPictureFrame(frameId, owned.empty() ? Value(data.ToBytes()) : owned, description, mimeType);
        added.lPictureType = pictureType;
        return &added;
    }
    Touch(*frame);
    frame->bChanged = true;
    if (data.empty()) {
        frame->Delete();
        return frame;
    }
    // The data the record views already is kept where it is.
    if (frame->vData.data() != data.data() || frame->vData.size() != data.size()) {
        frame->vValue = owned.empty() ? Value(data.ToBytes()) : owned;
        frame->vData = ByteView();
    }
    frame->sDescription = description;
    frame->sMIMEType = mimeType;
    frame->lPictureType = pictureType;
    return frame;
}

clsID3Frame& ID3Tag::State::AddPictureFrame(std::int32_t frameId, const Value& data, const std::string& description,
                                            const std::string& mimeType)
{
    clsID3Frame& frame = AddFrame(frameId, data, description);
    frame.sMIMEType = mimeType;
    return frame;
}

clsID3Frame* ID3Tag::State::SetCommentFrame(std::int32_t frameId, const std::string& text,
                                            const std::string& description, std::uint64_t handle,
                                            const std::string& language)
{
    clsID3Frame* frame = FindByHandle(Frames(), frameId, handle);
    if (!frame) {
        if (text.empty())
            return nullptr;
        clsID3Frame& added = AddFrame(frameId, Value(text), description);
        if (!language.empty())
            added.vLanguage = Value(language);
        return &added;
    }
    // Every comment read from a frame counts as changed; one whose text,
    // description and language are still those of its frame (an empty text
    // included) stays as the tag holds it.
    if (frame->vValue.text() == text && frame->sDescription == description && frame->vLanguage.text() == language)
        return frame;
    Touch(*frame);
    frame->bChanged = true;
    if (text.empty()) {
        frame->Delete();
        return frame;
    }
    frame->vValue = Value(text);
    frame->sDescription = description;
    frame->vLanguage = Value(language);
    return frame;
}

} // namespace kestrel
