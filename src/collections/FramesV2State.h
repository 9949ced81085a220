#pragma once

#include <kestrel/ByteView.h>
#include <kestrel/FramesV2.h>

#include <memory>
#include <string>
#include <vector>

#include "id3v2/Document.h"

namespace kestrel {

// A listed frame's fields, set once from the frame of the document: its
// small fields copied, its body a view of the document's bytes.
struct KESTREL_LOCAL FrameV2::State {
    static std::shared_ptr<FrameV2> Of(const std::shared_ptr<const id3v2::Document>& document,
                                       const id3v2::DocumentFrame& frame);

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
    ByteView mBody;
    std::size_t mlDataOffset = 0;
    id3v2::FrameHandle mHandle = 0; // the frame of the document it shows
};

// The public listing of a tag's frames: every frame of the document as the
// tag holds it, in tag order.
struct KESTREL_LOCAL FramesV2::State {
    static std::shared_ptr<FramesV2> Empty();
    static std::shared_ptr<FramesV2> FromDocument(const std::shared_ptr<const id3v2::Document>& document);

    Items mcolItems;
};

} // namespace kestrel
