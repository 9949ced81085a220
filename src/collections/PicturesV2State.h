#pragma once

#include <kestrel/ByteView.h>
#include <kestrel/PicturesV2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DeferredBytes.h"

namespace kestrel {

struct KESTREL_LOCAL PictureV2::State {
    static State& Of(PictureV2& picture) { return *picture.state_; }
    static const State& Of(const PictureV2& picture) { return *picture.state_; }

    void InitFromFrame(const std::string& description, const std::string& mimeType, ByteView data, std::uint64_t frame);
    // A view that shares a value's byte data (no copy).
    static ByteView ViewOf(const Value& bytes);
    void InitFromFile(std::shared_ptr<const kestrel::Picture> picture, const std::string& description,
                      const std::string& mimeType, ByteString data);

    std::string msMIMEType;
    std::string msDescription;
    std::shared_ptr<const kestrel::Picture> mobjPicture;
    // Byte data: a view of the tag's bytes for a picture read, shared with
    // the frame record it came from or went to.
    mutable ByteView mvBytes;
    // Data that the read left in the file: fetched into mvBytes when first asked.
    mutable std::shared_ptr<const DeferredBytes> mDeferred;
    // The byte data, fetched first where the read left it in the file
    // (throws kestrel::Error when the file changed since).
    const ByteView& Data() const { return DeferredBytes::Settle(mvBytes, mDeferred); }
    Value mvOwned;             // the same bytes when the item holds them itself (from a file); else empty
    std::uint64_t mhFrame = 0; // the frame of the document it came from (its record's handle); 0 none
    bool mbChanged = false;
    bool mbNew = false;
    std::uint8_t mbytPictureType = 0; // as the frame holds it; 0 for a new picture unless given
};

struct KESTREL_LOCAL PicturesV2::State {
    static State& Of(PicturesV2& pictures) { return *pictures.state_; }
    static const State& Of(const PicturesV2& pictures) { return *pictures.state_; }
    static std::shared_ptr<PicturesV2> New() { return std::shared_ptr<PicturesV2>(new PicturesV2()); }
    static std::uint64_t FrameOf(const PictureV2& picture) { return PictureV2::State::Of(picture).mhFrame; }

    // `data` is byte data, which the item shares with the value given.
    std::shared_ptr<PictureV2> AddFromFrame(const Value& data, const std::string& mimeType,
                                            const std::string& description, std::uint64_t frame);
    std::shared_ptr<PictureV2> AddFromFrame(ByteView data, const std::string& mimeType, const std::string& description,
                                            std::uint64_t frame);

    Items mcolItems;
    std::vector<std::uint64_t> mcolDeletedFrames; // frames of removed pictures that came from frames
};

} // namespace kestrel
