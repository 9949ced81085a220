/*
 * Turns the frames of a parsed tag document into the listing that clients read. FromDocument walks
 * the document's read frames and has Of build one item for each. Of copies the small fields, keeps
 * the body as a view or as a deferred read, and lists embedded frames through OfEmbedded. The
 * views are given a share in the document or in the copied fields, so the bytes they show live as
 * long as the item does.
 */
#include "collections/FramesV2State.h"

#include <algorithm>

#include "id3v2/EmbeddedFrames.h"
#include "id3v2/FrameLayout.h"

namespace kestrel {

using id3v2::Field;

std::shared_ptr<FrameV2> FrameV2::State::Of(const std::shared_ptr<const id3v2::Document>& document,
                                            const id3v2::DocumentFrame& frame)
{
    auto listed = std::shared_ptr<FrameV2>(new FrameV2());
    State* item = listed->state_.get();
    item->msID = frame.heldID();
    // A deferred body gives its own length, other frames the size in their header. Either is
    // capped to fit the signed result: 3000000000 is shown as 2147483647.
    const std::uint64_t size = frame.source->deferred ? frame.source->deferred->size() : frame.source->header.size;
    item->mlSize = static_cast<std::int32_t>(std::min<std::uint64_t>(size, 0x7FFFFFFF));
    item->mHandle = frame.handle;
    if (frame.source->wrongInflatedSize)
        item->msRemark = "declared inflated size " + std::to_string(*frame.source->wrongInflatedSize) +
                         " is wrong: read to the end of the deflate stream";
    // The data that a read left in the file is fetched when first asked.
    item->mDeferredBody = frame.source->deferred;
    const std::span<const std::uint8_t> content =
        item->mDeferredBody ? frame.source->content() : id3v2::ContentOf(frame);
    if (!item->mDeferredBody)
        item->mBody = ByteView(document, content.data(), content.size());
    const id3v2::FrameBody* body = frame.source->readable ? id3v2::BodyOf(frame) : nullptr;
    // A frame without a parsed body is still listed with its ID, size and raw content. The offset
    // at the content's end marks none of that content as data.
    if (!body) {
        item->mlDataOffset = content.size();
        return listed;
    }
    const id3v2::FrameBody& fields = *body;
    const id3v2::FrameLayout& layout = *frame.layout;
    item->mlDataOffset = layout.has(Field::Data) ? fields.dataOffset : content.size();
    // CopyFields has to run before the image format is applied, because it sets msMIMEType from
    // the body and would overwrite it.
    item->CopyFields(fields, layout);
    if (!frame.imageFormat.empty())
        item->msMIMEType = frame.imageFormat;
    // A copy: the document's fields change with a later write of the frame.
    item->mFields = std::make_shared<const id3v2::FrameBody>(fields);
    if (layout.has(Field::EmbeddedFrames)) {
        // The inner frames are parsed from the copy in mFields and hold that copy as their owner,
        // so mFields must be set before this point. Using the document's fields instead would
        // leave the views open to later writes.
        std::shared_ptr<FramesV2> embedded = FramesV2::State::Empty();
        // One level deep: nested chapters would let a file run the reader's stack out.
        for (const id3v2::EmbeddedFrame& inner :
             id3v2::ParseEmbeddedFrames(item->mFields->embedded, frame.source->major))
            embedded->state_->mcolItems.push_back(OfEmbedded(item->mFields, inner));
        item->mEmbedded = std::move(embedded);
    }
    return listed;
}

// The language is cut at its first NUL. Three NULs become empty text, while "eng" stays whole,
// since find then gives npos and substr takes everything.
void FrameV2::State::CopyFields(const id3v2::FrameBody& fields, const id3v2::FrameLayout& layout)
{
    mbParsed = true;
    mlEncoding = fields.encoding;
    msDescription = fields.description;
    // Unset languages are often three NUL bytes.
    msLanguage = fields.language.substr(0, fields.language.find('\0'));
    mcolTexts = fields.texts;
    msURL = fields.url;
    // The owner field of POPM holds an email address.
    (layout.has(Field::Rating) ? msEmail : msOwner) = fields.owner;
    mlRating = fields.rating;
    // A frame without a counter reads as 0, the same as one that counts 0. Above 2^53 the double
    // rounds to a near value.
    mdCounter = static_cast<double>(fields.counter.value_or(0));
    msMIMEType = fields.mimeType;
    mlPictureType = fields.pictureType;
}

std::shared_ptr<FrameV2> FrameV2::State::OfEmbedded(const std::shared_ptr<const void>& owner,
                                                    const id3v2::EmbeddedFrame& frame)
{
    auto listed = std::shared_ptr<FrameV2>(new FrameV2());
    State* item = listed->state_.get();
    item->msID = frame.header.id;
    item->mlSize = static_cast<std::int32_t>(std::min<std::uint32_t>(frame.header.size, 0x7FFFFFFF));
    item->mBody = ByteView(owner, frame.content.data(), frame.content.size());
    // No data is assumed at first; the offset moves back only when a parsed layout has a data
    // field.
    item->mlDataOffset = frame.content.size();
    if (!frame.body)
        return listed;
    const id3v2::FrameLayout& layout = *frame.layout;
    if (layout.has(Field::Data))
        item->mlDataOffset = frame.body->dataOffset;
    item->CopyFields(*frame.body, layout);
    // The item needs its own copy, as the frame passed in belongs to the caller and may end before
    // the listing does.
    item->mFields = std::make_shared<const id3v2::FrameBody>(*frame.body);
    return listed;
}

std::shared_ptr<FramesV2> FramesV2::State::Empty()
{
    return std::shared_ptr<FramesV2>(new FramesV2());
}

std::shared_ptr<FramesV2> FramesV2::State::FromDocument(const std::shared_ptr<const id3v2::Document>& document)
{
    std::shared_ptr<FramesV2> listing = Empty();
    // A missing document gives an empty listing instead of null.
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
