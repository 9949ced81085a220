#include "collections/FramesV2State.h"

#include <algorithm>

#include "id3v2/FrameLayout.h"

namespace kestrel {

using id3v2::Field;

std::shared_ptr<FrameV2> FrameV2::State::Of(const std::shared_ptr<const id3v2::Document>& document,
                                            const id3v2::DocumentFrame& frame)
{
    auto listed = std::shared_ptr<FrameV2>(new FrameV2());
    State* item = listed->state_.get();
    item->msID = frame.heldID();
    item->mlSize = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.source->header.size, 0x7FFFFFFF));
    item->mHandle = frame.handle;
    const std::span<const std::uint8_t> content = id3v2::ContentOf(frame);
    item->mBody = ByteView(document, content.data(), content.size());
    const id3v2::FrameBody* body = frame.source->readable ? id3v2::BodyOf(frame) : nullptr;
    if (!body) {
        item->mlDataOffset = content.size();
        return listed;
    }
    const id3v2::FrameBody& fields = *body;
    const id3v2::FrameLayout& layout = *frame.layout;
    item->mlDataOffset = layout.has(Field::Data) ? fields.dataOffset : content.size();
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
    item->msMIMEType = frame.imageFormat.empty() ? fields.mimeType : frame.imageFormat;
    item->mlPictureType = fields.pictureType;
    return listed;
}

std::shared_ptr<FramesV2> FramesV2::State::Empty()
{
    return std::shared_ptr<FramesV2>(new FramesV2());
}

std::shared_ptr<FramesV2> FramesV2::State::FromDocument(const std::shared_ptr<const id3v2::Document>& document)
{
    std::shared_ptr<FramesV2> listing = Empty();
    if (!document)
        return listing;
    Items& items = listing->state_->mcolItems;
    const std::vector<const id3v2::DocumentFrame*> frames = document->readFrames();
    items.reserve(frames.size());
    for (const id3v2::DocumentFrame* frame : frames)
        items.push_back(FrameV2::State::Of(document, *frame));
    return listing;
}

} // namespace kestrel
