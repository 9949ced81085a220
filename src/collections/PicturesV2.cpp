/*
 * Keeps the pictures of a tag as a list and builds the items that go into it. Add and AddBytes
 * make new items from a file or from bytes, while the AddFromFrame overloads make items for
 * pictures the tag already holds, each with its frame's handle. Remove and Clear note the handles
 * of such items in mcolDeletedFrames so that the next update can delete the frames. New items have
 * handle 0 and leave no entry there.
 */
#include <kestrel/Error.h>
#include <kestrel/PicturesV2.h>

#include "collections/ItemList.h"
#include "collections/PictureFiles.h"
#include "collections/PicturesV2State.h"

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
    // This has to come before InitFromFile, which takes the data by move and leaves nothing to
    // read a signature from.
    const std::string mimeType = detail::PictureMIMEType(data, FileName);
    PictureV2::State& added = PictureV2::State::Of(*item);
    added.InitFromFile(std::move(picture), Description, mimeType, std::move(data));
    // InitFromFile does not set the picture type, so it is stored separately, directly in the
    // state. The PictureType setter would also raise mbChanged.
    added.mbytPictureType = PictureType;
    state_->mcolItems.push_back(item);
    return item;
}

std::shared_ptr<PictureV2> PicturesV2::AddBytes(const ByteString& Data, const std::string& MIMEType,
                                                const std::string& Description, std::uint8_t PictureType)
{
    // Unlike Add, this insists on an image that decodes. The check comes before the item is made,
    // so a throw leaves the collection unchanged.
    std::shared_ptr<const kestrel::Picture> picture = kestrel::Picture::FromBytes(Data);
    if (!picture)
        throw Error(kInvalidArgument, "Invalid argument: the data is no image that can be decoded");
    auto item = std::shared_ptr<PictureV2>(new PictureV2());
    PictureV2::State& added = PictureV2::State::Of(*item);
    // A given MIME type is taken as it is, without comparing it with the data. Only when it is
    // empty is the type derived, and with no file name to help.
    added.InitFromFile(std::move(picture), Description, MIMEType.empty() ? detail::PictureMIMEType(Data, "") : MIMEType,
                       Data);
    added.mbytPictureType = PictureType;
    state_->mcolItems.push_back(item);
    return item;
}

PicturesV2::PicturesV2() : state_(std::make_unique<State>()) {}
PicturesV2::~PicturesV2() = default;

PicturesV2::Items::const_iterator PicturesV2::begin() const
{
    return state_->mcolItems.begin();
}

PicturesV2::Items::const_iterator PicturesV2::end() const
{
    return state_->mcolItems.end();
}

std::shared_ptr<PictureV2> PicturesV2::Item(const Value& vntIndexKey) const
{
    // The item is shared, not copied, so changes made through the result show in the collection.
    return state_->mcolItems[detail::ItemPosition(vntIndexKey, state_->mcolItems.size())];
}

std::int32_t PicturesV2::Count() const
{
    return static_cast<std::int32_t>(state_->mcolItems.size());
}

void PicturesV2::Remove(const Value& vntIndexKey)
{
    // Later items move down by one: after removing item 1 of 3, the former item 2 answers to index
    // 1.
    detail::RemoveItem(state_->mcolItems, state_->mcolDeletedFrames, vntIndexKey, State::FrameOf);
}

void PicturesV2::Clear()
{
    // Items go from last to first, so handles 5, 6 and 7 are noted as 7, 6, 5.
    detail::ClearItems(state_->mcolItems, state_->mcolDeletedFrames, State::FrameOf);
}

std::shared_ptr<PictureV2> PicturesV2::State::AddFromFrame(const Value& data, const std::string& mimeType,
                                                           const std::string& description, std::uint64_t frame)
{
    auto item = AddFromFrame(PictureV2::State::ViewOf(data), mimeType, description, frame);
    // This must follow the inner call, because InitFromFrame resets mvOwned to an empty value.
    PictureV2::State::Of(*item).mvOwned = data;
    return item;
}

std::shared_ptr<PictureV2> PicturesV2::State::AddFromFrame(ByteView data, const std::string& mimeType,
                                                           const std::string& description, std::uint64_t frame)
{
    auto item = std::shared_ptr<PictureV2>(new PictureV2());
    // No decoded image is stored here, so Picture will decode the data at each call until Change
    // supplies one.
    PictureV2::State::Of(*item).InitFromFrame(description, mimeType, std::move(data), frame);
    mcolItems.push_back(item);
    return item;
}

} // namespace kestrel
