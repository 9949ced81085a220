#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "id3v2/Document.h"

// The ID3v2 engine behind the frame container: links a file to the document
// of its ID3v2 tag (id3v2/Document.h), reads and writes the fields of its
// frames by the field ids below and writes the tag. A frame whose fields
// are not written is written back byte for byte as the tag holds it.
namespace kestrel {
class PosixFile;
}

namespace kestrel::engine {

// Field identifiers, numbered as the classic C interface of ID3 tag
// libraries numbers them; the loading and saving name fields by them.
enum FieldID : std::int32_t {
    kFieldNone = 0,
    kFieldTextEncoding = 1,
    kFieldText = 2,
    kFieldUrl = 3,
    kFieldData = 4,
    kFieldDescription = 5,
    kFieldOwner = 6, // owner of UFID and PRIV, email of POPM
    kFieldLanguage = 10,
    kFieldPictureType = 11,
    kFieldMimeType = 13,
    kFieldCounter = 14,
};

// One frame of a linked tag: a frame of its document, valid while the
// document lives.
using Frame = id3v2::DocumentFrame;

// The four-character id that the frame crosses to the catalogue with: its
// own ("TYER" stays "TYER" in an ID3v2.3 tag), the 2.3 id of an ID3v2.2
// frame or of a 2.2 id padded into a 2.3 tag ("TT2", "TSA " give "TIT2",
// "TSOA"), three characters for a 2.2 frame without a 2.3 form. In an
// ID3v2.4 tag the recording time TDRC is the year, "TYER"; a TYER frame
// beside it gives an empty name.
std::string FrameName(const Frame& frame);
// The id exactly as the tag holds it; empty for a new frame.
std::string FrameID(const Frame& frame);
// False when the frame kind has no such field.
bool HasField(const Frame& frame, FieldID field);

// Text encoding (0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8), picture type
// or play count; 0 for a field the frame lacks.
std::uint64_t GetInteger(const Frame& frame, FieldID field);
// A text field as UTF-8 (the owner read-only); the strings of a text frame that holds several
// are joined by NUL characters. Empty for a field the frame lacks.
std::string GetText(const Frame& frame, FieldID field);
// Byte data exactly as the frame holds it; empty for a field it lacks.
ByteString GetBinary(const Frame& frame, FieldID field);

// Writers; a field that the frame lacks is left alone. Texts are UTF-8.
// A text that ISO-8859-1 cannot hold (or any text with `unicode` set) turns
// an ISO-8859-1 frame into UTF-16 (UTF-8 in an ID3v2.4 tag); the frame's
// other texts share that encoding. URLs, MIME types and languages are
// ISO-8859-1 by format: other characters become '?'.
void SetInteger(Frame& frame, FieldID field, std::uint64_t value);
void SetText(Frame& frame, FieldID field, const std::string& text, bool unicode);
void SetBinary(Frame& frame, FieldID field, const ByteString& data);
// All fields at once from a whole body; false, and the frame left alone,
// when the bytes do not parse by the frame's layout.
bool SetBody(Frame& frame, std::span<const std::uint8_t> bytes);

// A file linked to its ID3v2 tag for the span of one operation. Opening
// reads the tag and nothing of the audio; only Strip and Update write, and
// only through a link opened for writing, which holds the file locked as
// every write does (LockedFile.h) and writes the tag through the same path
// as ID3Tag's updates (WriteTag.h).
class LinkedTag {
public:
    LinkedTag(const std::string& fileName, bool forWriting);
    // A read-only link over a file that the caller opened and keeps open.
    // `leaveData`: the data of large pictures and objects stays in the file
    // until asked for (ReadTagInPieces.h).
    LinkedTag(const PosixFile& file, const std::string& fileName, bool leaveData = false);
    // A tag held in memory: the bytes of a file's tag region, header first.
    // Strip and Update write no file: they leave the region's new bytes in
    // `output` (empty for no tag; the old bytes when nothing changed).
    LinkedTag(std::shared_ptr<const ByteString> tagBytes, ByteString& output);
    // The same over a document that the caller made or read before: its
    // tag is not read again, and Update changes the document itself.
    LinkedTag(std::shared_ptr<id3v2::Document> document, ByteString& output);
    ~LinkedTag();
    LinkedTag(const LinkedTag&) = delete;
    LinkedTag& operator=(const LinkedTag&) = delete;

    // Bytes that the tag's header declares, header and footer included; 0
    // without a tag.
    std::int32_t TagSize() const;
    // True when the file holds a tag of any of the tag-type bits (1 ID3v1,
    // 2 ID3v2; Lyrics3 and MusicMatch tags are never reported).
    bool HasTagType(std::int32_t tagTypes) const;
    // Removes the tag of one tag-type bit from the file; 0 or an error number.
    std::int32_t Strip(std::int32_t tagType);

    // The version of the tag: 2, 3 or 4; 0 without a tag.
    std::uint8_t Version() const;
    // The document of the tag, which outlives the link for whoever keeps it.
    const std::shared_ptr<id3v2::Document>& Document() const;

    std::size_t NumFrames() const;
    // The frames in tag order.
    std::vector<Frame*> Frames();
    // Takes the frame out of the tag and ends it; the handle is dead then.
    void RemoveFrame(Frame& frame);
    // A new empty frame of the given four-character id, not yet in the tag
    // (a TDRC frame for "TYER" in an ID3v2.4 tag); nullptr for a kind that
    // the engine cannot build. Frames that are never added end with the link.
    Frame* NewFrame(const std::string& frameName);
    void AddFrame(Frame& frame);
    // The version (3 or 4) that Update and Render write, the frames brought
    // to it; without a call the tag's own (2.4 stays 2.4, the others 2.3).
    // Call it before writing fields: texts are encoded for the version.
    void SetVersion(std::uint8_t major);
    // The ids of the frames that the version of SetVersion has no form for,
    // left out of the tag by the last Update or Render.
    std::vector<std::string> DroppedFrames() const;
    // Writes the ID3v2 tag into the file and nothing else: ID3v1 and APE
    // tags stay. An ID3v2.4 tag stays 2.4, any other is written as 2.3; a
    // tag without frames is removed. A tag with 2.2 frames that have no 2.3
    // form is refused with kInvalidArgument. 0 or an error number.
    std::int32_t Update();
    // The tag as Update would write it, padding included; empty when the
    // tag would have no frames. Throws kestrel::Error when it cannot be
    // written (as Update refuses it).
    ByteString Render();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Walks the frames of a linked tag in tag order.
class FrameIterator {
public:
    explicit FrameIterator(LinkedTag& tag) : frames_(tag.Frames()) {}
    // The next frame; nullptr when none is left.
    Frame* GetNext() { return next_ < frames_.size() ? frames_[next_++] : nullptr; }

private:
    std::vector<Frame*> frames_;
    std::size_t next_ = 0;
};

} // namespace kestrel::engine
