/*
 * Answers questions about one listed frame from values stored when the listing was made; the
 * methods are const and do no parsing. The raw content is kept in two parts, head and data, which
 * Data returns in part and Body as a whole.
 */
#include <kestrel/FramesV2.h>

#include <algorithm>

#include "collections/ItemList.h"

namespace kestrel {

std::string FrameV2::ID() const
{
    return msID;
}

std::int32_t FrameV2::Size() const
{
    return mlSize;
}

bool FrameV2::Parsed() const
{
    return mbParsed;
}

std::int32_t FrameV2::Encoding() const
{
    return mlEncoding;
}

std::string FrameV2::Description() const
{
    return msDescription;
}

std::string FrameV2::Language() const
{
    return msLanguage;
}

std::string FrameV2::Text() const
{
    std::string joined;
    // Puts a NUL between texts but not after the last, so "a" and "b" give three characters. Use
    // TextItem or Texts to get them apart.
    for (std::size_t i = 0; i < mcolTexts.size(); ++i)
        joined += (i > 0 ? std::string(1, '\0') : std::string()) + mcolTexts[i];
    return joined;
}

std::int32_t FrameV2::TextCount() const
{
    return static_cast<std::int32_t>(mcolTexts.size());
}

std::string FrameV2::TextItem(std::int32_t Index) const
{
    // Index is 1-based: 1 gives the first text, and 0 or a number above TextCount is error 9.
    return mcolTexts[detail::ItemPosition(Value(Index), mcolTexts.size())];
}

std::vector<std::string> FrameV2::Texts() const
{
    return mcolTexts;
}

std::string FrameV2::URL() const
{
    return msURL;
}

std::string FrameV2::Owner() const
{
    return msOwner;
}

std::string FrameV2::Email() const
{
    return msEmail;
}

std::int32_t FrameV2::Rating() const
{
    return mlRating;
}

double FrameV2::Counter() const
{
    return mdCounter;
}

std::string FrameV2::MIMEType() const
{
    return msMIMEType;
}

std::int32_t FrameV2::PictureType() const
{
    return mlPictureType;
}

ByteString FrameV2::Data() const
{
    return mvData.bytes();
}

std::int32_t FrameV2::DataSize() const
{
    // Capped at the largest signed 32-bit number, as the size is in the listing.
    return static_cast<std::int32_t>(std::min<std::size_t>(mvData.bytes().size(), 0x7FFFFFFF));
}

ByteString FrameV2::Body() const
{
    // Copies the head first and appends the data, which restores their order in the frame.
    ByteString body = mvHead.bytes();
    body.insert(body.end(), mvData.bytes().begin(), mvData.bytes().end());
    return body;
}

} // namespace kestrel
