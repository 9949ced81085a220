#include "collections/FramesV2State.h"

#include <algorithm>

#include "id3v2/EmbeddedFrames.h"
#include "id3v2/FrameLayout.h"

namespace kestrel {

using id3v2::Field;

namespace {

// The frames that a chapter embeds, as the listing gives frames.
std::vector<engine::FrameContent> EmbeddedContents(const id3v2::FrameBody& body, std::uint8_t major)
{
    std::vector<engine::FrameContent> contents;
    for (const id3v2::EmbeddedFrame& embedded : id3v2::ParseEmbeddedFrames(body.embedded, major)) {
        engine::FrameContent& content = contents.emplace_back();
        content.id = embedded.header.id;
        content.size = embedded.header.size;
        content.major = major;
        content.layout = embedded.body ? embedded.layout : nullptr;
        content.fields = embedded.body;
        const std::size_t split =
            embedded.body && embedded.layout->has(Field::Data) ? embedded.body->dataOffset : embedded.content.size();
        const auto at = embedded.content.begin() + static_cast<std::ptrdiff_t>(split);
        content.head = Value(ByteString(embedded.content.begin(), at));
        content.data = Value(ByteString(at, embedded.content.end()));
    }
    return contents;
}

} // namespace

std::shared_ptr<FrameV2> FrameV2::State::Of(const engine::FrameContent& content, bool embedded)
{
    auto frame = std::shared_ptr<FrameV2>(new FrameV2());
    State* item = frame->state_.get();
    item->msID = content.id;
    item->mlSize = static_cast<std::int32_t>(std::min<std::uint32_t>(content.size, 0x7FFFFFFF));
    item->mvHead = content.head;
    item->mvData = content.data;
    if (content.wrongInflatedSize)
        item->msRemark = "declared inflated size " + std::to_string(*content.wrongInflatedSize) +
                         " is wrong: read to the end of the deflate stream";
    if (!content.fields)
        return frame;
    const id3v2::FrameBody& fields = *content.fields;
    const id3v2::FrameLayout& layout = *content.layout;
    item->mbParsed = true;
    item->mlEncoding = fields.encoding;
    item->msDescription = fields.description;
    // Unset languages are often three NUL bytes.
    item->msLanguage = fields.language.substr(0, fields.language.find('\0'));
    item->mcolTexts = fields.texts;
    item->msURL = fields.url;
    // The owner field of POPM holds an email address.
    (layout.has(Field::Rating) ? item->msEmail : item->msOwner) = fields.owner;
    item->mlRating = fields.rating;
    item->mdCounter = static_cast<double>(fields.counter.value_or(0));
    item->msMIMEType = fields.mimeType;
    item->mlPictureType = fields.pictureType;
    item->mBody = std::make_shared<const id3v2::FrameBody>(fields);
    // One level deep: nested chapters would let a file run the reader's stack out.
    if (layout.has(Field::EmbeddedFrames) && !embedded)
        item->mEmbedded = FramesV2::State::FromContents(EmbeddedContents(fields, content.major), true);
    return frame;
}

std::shared_ptr<FramesV2> FramesV2::State::Empty()
{
    return std::shared_ptr<FramesV2>(new FramesV2());
}

std::shared_ptr<FramesV2> FramesV2::State::FromContents(const std::vector<engine::FrameContent>& contents,
                                                        bool embedded)
{
    std::shared_ptr<FramesV2> listing = Empty();
    Items& items = listing->state_->mcolItems;
    items.reserve(contents.size());
    for (const engine::FrameContent& content : contents)
        items.push_back(FrameV2::State::Of(content, embedded));
    return listing;
}

} // namespace kestrel
