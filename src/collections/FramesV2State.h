#pragma once

#include <kestrel/ByteView.h>
#include <kestrel/FramesV2.h>

#include <memory>
#include <string>
#include <vector>

#include "id3v2/Document.h"
#include "id3v2/EmbeddedFrames.h"

namespace kestrel {

// A listed frame's fields, set once from the frame of the document: its
// small fields copied, its body a view of the document's bytes.
struct KESTREL_LOCAL FrameV2::State {
    static std::shared_ptr<FrameV2> Of(const std::shared_ptr<const id3v2::Document>& document,
                                       const id3v2::DocumentFrame& frame);
    // A frame that a CHAP or CTOC embeds, its content a view of `owner`;
    // its own embedded frames are not read.
    static std::shared_ptr<FrameV2> OfEmbedded(const std::shared_ptr<const void>& owner,
                                               const id3v2::EmbeddedFrame& frame);
    // The small fields that every listed frame copies from its parsed body.
    void CopyFields(const id3v2::FrameBody& fields, const id3v2::FrameLayout& layout);

    std::string msID;
    std::int32_t mlSize = 0;
    bool mbParsed = false;
    std::int32_t mlEncoding = 0;
    std::string msDescription;
    std::string msLanguage;
    std::vector<std::string> mcolTexts;
    std::string msURL;
    std::string msOwner;
    std::string msEmail;
    std::int32_t mlRating = 0;
    double mdCounter = 0;
    std::string msMIMEType;
    std::int32_t mlPictureType = 0;
    // The body (unsynchronisation and compression undone), a view that
    // keeps the document alive, and where its data field begins.
    mutable ByteView mBody;
    // The body of a frame whose data the read left in the file: fetched
    // into mBody when first asked.
    mutable std::shared_ptr<const DeferredBytes> mDeferredBody;
    const ByteView& BodyBytes() const { return DeferredBytes::Settle(mBody, mDeferredBody); }
    std::size_t mlDataOffset = 0;
    id3v2::FrameHandle mHandle = 0; // the frame of the document it shows
    // The fields of the other kinds, read where asked.
    std::shared_ptr<const id3v2::FrameBody> mFields;
    // The frames of a CHAP or CTOC, listed with it; nullptr for others.
    std::shared_ptr<FramesV2> mEmbedded;
    std::string msRemark;
};

// The public listing of a tag's frames: every frame of the document as the
// tag holds it, in tag order.
struct KESTREL_LOCAL FramesV2::State {
    static std::shared_ptr<FramesV2> Empty();
    static std::shared_ptr<FramesV2> FromDocument(const std::shared_ptr<const id3v2::Document>& document);

    Items mcolItems;
};

} // namespace kestrel
