#pragma once

#include <kestrel/FramesV2.h>

#include <memory>
#include <string>
#include <vector>

#include "legacy/TagEngine.h"

namespace kestrel {

// A listed frame's fields, set once from the frame as the engine read it.
struct KESTREL_LOCAL FrameV2::State {
    // `embedded` for a frame of a CHAP or CTOC, whose own embedded frames
    // are not read.
    static std::shared_ptr<FrameV2> Of(const engine::FrameContent& content, bool embedded = false);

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
    // The body: the data field, shared with the frame record, and what
    // precedes it.
    Value mvHead{ByteString()};
    Value mvData{ByteString()};
    // The fields of the other kinds, read where asked.
    std::shared_ptr<const id3v2::FrameBody> mBody;
    // The frames of a CHAP or CTOC, listed with it; nullptr for others.
    std::shared_ptr<FramesV2> mEmbedded;
    std::string msRemark;
};

// The public listing of a tag's frames, made from the frames as the engine
// read them.
struct KESTREL_LOCAL FramesV2::State {
    static std::shared_ptr<FramesV2> Empty();
    static std::shared_ptr<FramesV2> FromContents(const std::vector<engine::FrameContent>& contents,
                                                  bool embedded = false);

    Items mcolItems;
};

} // namespace kestrel
