#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/ByteView.h>
#include <kestrel/Export.h>
#include <kestrel/Picture.h>
#include <kestrel/Value.h>

namespace kestrel {

/// One attached picture (APIC frame): image data, MIME type, description.
class KESTREL_API PictureV2 : public std::enable_shared_from_this<PictureV2> {
public:
    ~PictureV2();
    PictureV2(const PictureV2&) = delete;
    PictureV2& operator=(const PictureV2&) = delete;

    /// The decoded image: the one loaded by Add or Change, else decoded anew
    /// from the data on every call; nullptr when there is none.
    std::shared_ptr<const kestrel::Picture> Picture() const;
    /// Replaces the image with the named file; nullptr (and no change) when
    /// the file is missing or is no image. A name that is no regular file (a
    /// FIFO, a device, a folder) is error 75, one that cannot be read its
    /// error (70 permission denied, ...); nothing changes then either.
    std::shared_ptr<PictureV2> Change(const std::string& FileName, const std::string& Description = "");
    /// The image data, a copy of one's own.
    ByteString Bytes() const;
    /// The same without a copy: for a picture read from a tag a view of the
    /// tag's bytes as read, which it keeps alive (see ByteView.h); it stays
    /// what it is when the picture is changed later.
    ByteView BytesView() const;
    std::int32_t Size() const;
    void Description(std::string sDescription);
    std::string Description() const;
    /// For a picture added or changed from a file: from the data's signature
    /// (JPEG, PNG, GIF, BMP, WebP), else "image/" and the file's extension.
    std::string MIMEType() const;
    /// The picture type of APIC: 0 other, 3 front cover, 4 back cover, ...
    /// A let marks the picture changed.
    std::uint8_t PictureType() const;
    void PictureType(std::uint8_t NewPictureType);

private:
    friend class PicturesV2;
    friend class ID3Tag;
    struct State;
    PictureV2();

    std::unique_ptr<State> state_;
};

/// The attached pictures of one tag object, in the order they were added (1-based).
class KESTREL_API PicturesV2 {
public:
    using Items = std::vector<std::shared_ptr<PictureV2>>;

    ~PicturesV2();
    PicturesV2(const PicturesV2&) = delete;
    PicturesV2& operator=(const PicturesV2&) = delete;

    /// Adds the image file as a new picture of that picture type; a missing
    /// or non-image file still adds one (without data, or without a decoded
    /// image). A name that is no regular file (a FIFO, a device, a folder) is
    /// error 75 "not a regular file", one that cannot be read its error (70
    /// permission denied, ...); nothing is added then.
    std::shared_ptr<PictureV2> Add(const std::string& FileName, const std::string& Description = "",
                                   std::uint8_t PictureType = 0);
    /// Adds image data (JPEG, PNG, GIF, BMP, WebP) as a new picture of that
    /// picture type. An empty MIME type is taken from the data's signature.
    /// Data that is no image that can be decoded is error 5 "invalid
    /// argument"; nothing is added then.
    std::shared_ptr<PictureV2> AddBytes(const ByteString& Data, const std::string& MIMEType = "",
                                        const std::string& Description = "", std::uint8_t PictureType = 0);
    /// The picture at a 1-based position: a text is error 5, out of range error 9.
    std::shared_ptr<PictureV2> Item(const Value& vntIndexKey) const;
    std::int32_t Count() const;
    void Remove(const Value& vntIndexKey);
    void Clear();

    Items::const_iterator begin() const;
    Items::const_iterator end() const;

private:
    friend class ID3Tag;
    struct State;
    PicturesV2();

    std::unique_ptr<State> state_;
};

} // namespace kestrel
