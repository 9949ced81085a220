/*
 * Holds one picture: its encoded bytes, description, MIME type, type byte and, if it came from a
 * file, the decoded image. InitFromFrame or InitFromFile fills a fresh item, and the choice
 * decides how it is tracked: the first clears mbChanged, the second sets mbNew. Later edits
 * through the setters or Change raise mbChanged.
 */
#include <kestrel/PicturesV2.h>

#include "collections/PictureFiles.h"

namespace kestrel {

// A picture read from a frame keeps no decoded image: each call decodes the
// data again, as the image is only wanted now and then.
std::shared_ptr<const kestrel::Picture> PictureV2::Picture() const
{
    if (mobjPicture)
        return mobjPicture;
    return kestrel::Picture::FromBytes(mvBytes.bytes());
}

// A file that does not decode returns null before any member is touched, so the old picture stays.
// An empty Description keeps the present text; only the Description setter can clear it.
std::shared_ptr<PictureV2> PictureV2::Change(const std::string& FileName, const std::string& Description)
{
    ByteString data = detail::ReadFileData(FileName);
    std::shared_ptr<const kestrel::Picture> picture = kestrel::Picture::FromBytes(data);
    if (!picture)
        return nullptr;
    mobjPicture = std::move(picture);
    if (!Description.empty())
        msDescription = Description;
    // Must come before `data` is moved away on the next line.
    msMIMEType = detail::PictureMIMEType(data, FileName);
    mvBytes = std::move(data);
    if (!mbNew)
        mbChanged = true;
    // Needs an item that a shared_ptr already owns, as those made by PicturesV2 are.
    return shared_from_this();
}

ByteString PictureV2::Bytes() const
{
    return mvBytes.bytes();
}

std::int32_t PictureV2::Size() const
{
    return static_cast<std::int32_t>(mvBytes.bytes().size());
}

void PictureV2::Description(std::string sDescription)
{
    mbChanged = true;
    msDescription = std::move(sDescription);
}

std::string PictureV2::Description() const
{
    return msDescription;
}

std::string PictureV2::MIMEType() const
{
    return msMIMEType;
}

std::uint8_t PictureV2::PictureType() const
{
    return mbytPictureType;
}

void PictureV2::PictureType(std::uint8_t NewPictureType)
{
    mbChanged = true;
    mbytPictureType = NewPictureType;
}

// Leaves mobjPicture unset, which is what makes Picture() decode mvBytes on request.
void PictureV2::InitFromFrame(const std::string& description, const std::string& mimeType, const Value& data,
                              const std::string& key)
{
    mbChanged = false;
    msDescription = description;
    msMIMEType = mimeType;
    mvBytes = data;
    msKey = key;
}

// `picture` may be null for data that is no image; Picture() then tries the bytes again.
void PictureV2::InitFromFile(std::shared_ptr<const kestrel::Picture> picture, const std::string& description,
                             const std::string& mimeType, ByteString data)
{
    mbNew = true;
    mobjPicture = std::move(picture);
    msDescription = description;
    msMIMEType = mimeType;
    mvBytes = Value(std::move(data));
}

} // namespace kestrel
