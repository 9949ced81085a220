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

/// \addtogroup pictures
/// @{

/// One attached picture (APIC frame): image data, MIME type, description,
/// picture type. A change is pending until the tag object's next
/// UpdateID3v2Tag.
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
    /// The size of the image data in bytes, without copying it.
    std::int32_t Size() const;
    /// Sets the description and marks the picture changed.
    void Description(std::string sDescription);
    /// The description, UTF-8; empty for a picture without one.
    std::string Description() const;
    /// For a picture added or changed from a file: from the data's signature
    /// (JPEG, PNG, GIF, BMP, WebP), else "image/" and the file's extension.
    std::string MIMEType() const;
    /// The picture type of APIC: 0 other, 3 front cover, 4 back cover, ...
    /// A let marks the picture changed.
    std::uint8_t PictureType() const;
    /// Sets the picture type and marks the picture changed.
    void PictureType(std::uint8_t NewPictureType);

private:
    friend class PicturesV2;
    friend class ID3Tag;
    struct State;
    PictureV2();

    std::unique_ptr<State> state_;
};

/// The attached pictures of one tag object, in the order they were added
/// (1-based): those the last read found, then those added since. Adds and
/// removals are pending until the tag object's next UpdateID3v2Tag. The
/// collection belongs to its tag object (ID3Tag::PicturesV2) and, like it,
/// to one thread at a time.
///
/// \code
/// tag.PicturesV2()->Add("cover.jpg", "Front", 3); // 3: the front cover
/// tag.UpdateID3v2Tag("song.mp3");
/// \endcode
class KESTREL_API PicturesV2 {
public:
    /// The pictures, shared with whoever holds them.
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
    /// The picture at a 1-based position: a text is error 5, out of range error 9 (thrown as kestrel::Error).
    std::shared_ptr<PictureV2> Item(const Value& vntIndexKey) const;
    /// How many pictures the collection holds.
    std::int32_t Count() const;
    /// Removes the picture at a 1-based position: a text is error 5, out of
    /// range error 9 (thrown as kestrel::Error).
    void Remove(const Value& vntIndexKey);
    /// Removes every picture: the next update writes none. Throws
    /// kestrel::Error 6, removing nothing, for more than 32767 pictures.

    void Clear();

    /// The first picture, for range-for.
    Items::const_iterator begin() const;
    /// Past the last picture.
    Items::const_iterator end() const;

private:
    friend class ID3Tag;
    struct State;
    PicturesV2();

    std::unique_ptr<State> state_;
};

/// @}

} // namespace kestrel
