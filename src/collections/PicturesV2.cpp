#include <kestrel/PicturesV2.h>

#include "collections/ItemList.h"
#include "collections/PictureFiles.h"

namespace kestrel {

// A missing file still adds a picture (without data, which the update
// skips); a file that is no image adds its data without a decoded image.
// A name that is no regular file or cannot be read adds nothing: the error
// of ReadFileData reaches the client.
std::shared_ptr<PictureV2> PicturesV2::Add(const std::string& FileName, const std::string& Description,
                                           std::uint8_t PictureType)
{
    auto item = std::shared_ptr<PictureV2>(new PictureV2());
    ByteString data = detail::ReadFileData(FileName);
    std::shared_ptr<const kestrel::Picture> picture = kestrel::Picture::FromBytes(data);
    const std::string mimeType = detail::PictureMIMEType(data, FileName);
    item->InitFromFile(std::move(picture), Description, mimeType, std::move(data));
    item->mbytPictureType = PictureType;
    mcolItems.push_back(item);
    return item;
}

std::shared_ptr<PictureV2> PicturesV2::Item(const Value& vntIndexKey) const
{
    return mcolItems[detail::ItemPosition(vntIndexKey, mcolItems.size())];
}

std::int32_t PicturesV2::Count() const
{
    return static_cast<std::int32_t>(mcolItems.size());
}

void PicturesV2::Remove(const Value& vntIndexKey)
{
    detail::RemoveItem(mcolItems, mcolDeletedKeys, vntIndexKey,
                       [](const PictureV2& p) -> const std::string& { return p.Key(); });
}

void PicturesV2::Clear()
{
    detail::ClearItems(mcolItems, mcolDeletedKeys, [](const PictureV2& p) -> const std::string& { return p.Key(); });
}

std::shared_ptr<PictureV2> PicturesV2::AddFromFrame(const Value& data, const std::string& mimeType,
                                                    const std::string& description, const std::string& key)
{
    auto item = std::shared_ptr<PictureV2>(new PictureV2());
    item->InitFromFrame(description, mimeType, data, key);
    mcolItems.push_back(item);
    return item;
}

} // namespace kestrel
