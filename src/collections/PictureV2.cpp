/*
 * Serves one picture of a tag: its image, its bytes and the fields that describe it. An item is
 * filled from a frame by InitFromFrame or from new data by InitFromFile, and Change can later
 * replace the image of either kind. The bytes are read through the view mvBytes, which shares
 * either the tag's memory or the value in mvOwned. Where the read left them in the file, Data
 * fetches them first.
 */
#include <kestrel/PicturesV2.h>

#include "collections/PictureFiles.h"
#include "collections/PicturesV2State.h"

namespace kestrel {

PictureV2::PictureV2() : state_(std::make_unique<State>()) {}
PictureV2::~PictureV2() = default;

// A picture read from a frame keeps no decoded image: each call decodes the
// data again, as the image is only wanted now and then.
std::shared_ptr<const kestrel::Picture> PictureV2::Picture() const
{
    if (state_->mobjPicture)
        return state_->mobjPicture;
    return kestrel::Picture::FromBytes(state_->Data().ToBytes());
}

std::shared_ptr<PictureV2> PictureV2::Change(const std::string& FileName, const std::string& Description)
{
    ByteString data = detail::ReadFileData(FileName);
    // Decoding comes before the first change to the state, so data that is no image returns null
    // and leaves the item as it was.
    std::shared_ptr<const kestrel::Picture> picture = kestrel::Picture::FromBytes(data);
    if (!picture)
        return nullptr;
    state_->mobjPicture = std::move(picture);
    // Empty text keeps the present description; clearing it takes the Description setter.
    if (!Description.empty())
        state_->msDescription = Description;
    // The type must be worked out before the next statement moves the data away.
    state_->msMIMEType = detail::PictureMIMEType(data, FileName);
    state_->mvOwned = Value(std::move(data));
    state_->mvBytes = State::ViewOf(state_->mvOwned);
    // Size prefers a deferred body, so keeping the old one would make it report the length of the
    // replaced picture.
    state_->mDeferred.reset();
    if (!state_->mbNew)
        state_->mbChanged = true;
    return shared_from_this();
}

ByteString PictureV2::Bytes() const
{
    return state_->Data().ToBytes();
}

ByteView PictureV2::BytesView() const
{
    return state_->Data();
}

std::int32_t PictureV2::Size() const
{
    // The length of a deferred body is used as it is, without fetching the data.
    return static_cast<std::int32_t>(state_->mDeferred ? state_->mDeferred->size() : state_->mvBytes.size());
}

void PictureV2::Description(std::string sDescription)
{
    state_->mbChanged = true;
    state_->msDescription = std::move(sDescription);
}

std::string PictureV2::Description() const
{
    return state_->msDescription;
}

std::string PictureV2::MIMEType() const
{
    return state_->msMIMEType;
}

std::uint8_t PictureV2::PictureType() const
{
    return state_->mbytPictureType;
}

void PictureV2::PictureType(std::uint8_t NewPictureType)
{
    state_->mbChanged = true;
    state_->mbytPictureType = NewPictureType;
}

void PictureV2::State::InitFromFrame(const std::string& description, const std::string& mimeType, ByteView data,
                                     std::uint64_t frame)
{
    mbChanged = false;
    msDescription = description;
    msMIMEType = mimeType;
    mvBytes = std::move(data);
    mDeferred.reset();
    mvOwned = Value();
    mhFrame = frame;
}

ByteView PictureV2::State::ViewOf(const Value& bytes)
{
    if (bytes.kind() == Value::Kind::Empty)
        return {};
    // The view holds this shared value, so the bytes stay alive after the caller's value is gone.
    auto shared = std::make_shared<const Value>(bytes);
    const ByteString& data = shared->bytes();
    return ByteView(shared, data.data(), data.size());
}

void PictureV2::State::InitFromFile(std::shared_ptr<const kestrel::Picture> picture, const std::string& description,
                                    const std::string& mimeType, ByteString data)
{
    mbNew = true;
    mobjPicture = std::move(picture);
    msDescription = description;
    msMIMEType = mimeType;
    // The value must be stored before the view is made from it, as the data is moved in here.
    mvOwned = Value(std::move(data));
    mvBytes = ViewOf(mvOwned);
}

} // namespace kestrel
