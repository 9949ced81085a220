/*
 * Reads and edits the fields of one chapter, which live in a State object that the collection's
 * code reaches as well. Setters for times and offsets pass their number through ChapterNumber,
 * SetPicture checks its image, and all of them end in Change, which raises the chapter's one flag
 * if the value differs. ChaptersV2::State::Changed looks at that flag to tell whether an update
 * has something to write.
 */
#include <kestrel/ChaptersV2.h>
#include <kestrel/Error.h>
#include <kestrel/Picture.h>

#include "collections/ChaptersV2State.h"
#include "collections/PictureFiles.h"

namespace kestrel {

namespace {

// A let that gives the value held changes nothing, so the chapter's frame
// is written back as it was.
template <class T> void Change(bool& changed, T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    changed = true;
}

} // namespace

ChapterV2::ChapterV2() : state_(std::make_unique<State>()) {}
ChapterV2::~ChapterV2() = default;

std::string ChapterV2::ElementID() const
{
    return state_->msElementID;
}

double ChapterV2::StartTime() const
{
    return state_->mTimes[0];
}

void ChapterV2::StartTime(double NewStartTime)
{
    // ChapterNumber throws before Change runs, so a refused number such as -1 or 1.5 leaves the
    // time and the flag as they were.
    Change(state_->mbChanged, state_->mTimes[0], chapters::ChapterNumber(NewStartTime));
}

double ChapterV2::EndTime() const
{
    return state_->mTimes[1];
}

void ChapterV2::EndTime(double NewEndTime)
{
    Change(state_->mbChanged, state_->mTimes[1], chapters::ChapterNumber(NewEndTime));
}

double ChapterV2::StartOffset() const
{
    // A chapter made by Add gives kNoChapterOffset here until an offset is set, since Add fills in
    // only the times.
    return state_->mTimes[2];
}

void ChapterV2::StartOffset(double NewStartOffset)
{
    Change(state_->mbChanged, state_->mTimes[2], chapters::ChapterNumber(NewStartOffset));
}

double ChapterV2::EndOffset() const
{
    return state_->mTimes[3];
}

void ChapterV2::EndOffset(double NewEndOffset)
{
    Change(state_->mbChanged, state_->mTimes[3], chapters::ChapterNumber(NewEndOffset));
}

std::string ChapterV2::Title() const
{
    return state_->mFields.title;
}

void ChapterV2::Title(const std::string& NewTitle)
{
    Change(state_->mbChanged, state_->mFields.title, NewTitle);
}

std::string ChapterV2::Subtitle() const
{
    return state_->mFields.subtitle;
}

void ChapterV2::Subtitle(const std::string& NewSubtitle)
{
    Change(state_->mbChanged, state_->mFields.subtitle, NewSubtitle);
}

std::string ChapterV2::URL() const
{
    return state_->mFields.url;
}

void ChapterV2::URL(const std::string& NewURL)
{
    // The link's description stays as read, and AppendShownFrame puts it into the new WXXX. An
    // empty URL drops that frame.
    Change(state_->mbChanged, state_->mFields.url, NewURL);
}

ByteString ChapterV2::PictureBytes() const
{
    return state_->mFields.picture;
}

std::string ChapterV2::PictureMIMEType() const
{
    return state_->mFields.pictureMIMEType;
}

void ChapterV2::SetPicture(const ByteString& Data, const std::string& MIMEType)
{
    // Empty data skips the decoding test because it removes the picture: AppendShownFrame writes
    // no APIC for it.
    if (!Data.empty() && !kestrel::Picture::FromBytes(Data))
        throw Error(kInvalidArgument, "Invalid argument: the data is no image that can be decoded");
    // Clearing the picture clears its type too, whatever MIMEType says. The data decides the type
    // only where the caller names none.
    const std::string type = Data.empty()       ? std::string()
                             : MIMEType.empty() ? detail::PictureMIMEType(Data, "")
                                                : MIMEType;
    // The same bytes under a new type still mark the chapter, and SameField compares both, so the
    // APIC is then made anew.
    Change(state_->mbChanged, state_->mFields.pictureMIMEType, type);
    Change(state_->mbChanged, state_->mFields.picture, Data);
}

} // namespace kestrel
