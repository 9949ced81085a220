#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "legacy/TagEngine.h"
#include "legacy/clsID3Frame.h"

namespace kestrel {

class PosixFile;

// Tag-type bits.
enum TagType : std::int32_t {
    kTagID3v1 = 1,
    kTagID3v2 = 2,
    kTagLyrics3 = 4,
    kTagLyrics3v2 = 8,
    kTagMusicMatch = 16,
};

// The frame container of one file: links the file to the ID3v2 engine for
// the span of each operation, loads its frames into records and saves them.
class clsID3MP3 {
public:
    clsID3MP3();
    ~clsID3MP3();
    clsID3MP3(const clsID3MP3&) = delete;
    clsID3MP3& operator=(const clsID3MP3&) = delete;

    std::int32_t Update(std::int32_t eUpdateTagType = kTagID3v2);
    bool HasTagType(std::int32_t eTagTypes);
    std::int32_t StripTags(std::int32_t eTagTypes);
    void ClearValues();
    std::int32_t SaveFrames();
    // With KindsOnly the records get their kinds, positions and keys but no
    // field values: enough to learn the layout of a tag without copying its
    // data (a picture, say).
    std::int32_t LoadFrames(bool KindsOnly = false);
    std::int32_t FramesSize() const { return lFramesSize; }
    std::int16_t FrameCount() const { return iFrameCount; }
    const std::string& FileName() const { return sFileName; }
    // 0 file not found, 1 no ID3v2 tag, 2 tag present, else an error number.
    std::int32_t SetFileName(const std::string& NewName, bool KindsOnly = false);
    // The same for a file's tag region held in memory (1 or 2, else an error
    // number). The saving and stripping then write no file: RenderedTag
    // gives the region's new bytes.
    std::int32_t SetTagBytes(std::shared_ptr<const ByteString> TagBytes, bool KindsOnly = false);
    // The same for a file that the caller opened for reading and keeps open
    // while the container reads it (1 or 2, else an error number).
    std::int32_t SetOpenFile(const PosixFile& File, const std::string& NewName, bool KindsOnly = false);
    // The same over a document of a tag region in memory, which the
    // container neither copies nor parses: the saving changes it, and
    // WrittenDocument then gives the document of RenderedTag.
    std::int32_t SetDocument(std::shared_ptr<id3v2::Document> Document, bool KindsOnly = false);
    const ByteString& RenderedTag() const { return WrittenDocument ? *WrittenDocument->bytes() : sRenderedTag; }
    // After a SaveFrames over a document: the document of the tag it
    // rendered (nullptr when it wrote none), and for each record the
    // handle of the frame that stands for it there (0: none, the record
    // was deleted or left out).
    std::shared_ptr<id3v2::Document> WrittenDocument;
    std::vector<std::uint64_t> WrittenHandles;

    std::shared_ptr<FrameList> ColFrames = std::make_shared<FrameList>();
    // The document of the tag, from the last full loading; nullptr before
    // one and for a file without a tag that could be read.
    std::shared_ptr<const id3v2::Document> Document;
    // 2, 3 or 4 after a loading that found a tag; 0 otherwise.
    std::uint8_t TagVersion() const { return bytVersion; }
    // A full loading leaves the data of pictures in the document's bytes
    // (clsID3Frame::vData) instead of copying it into the records.
    bool LeavePictureData = false;
    // A loading of an open file leaves the data of large pictures and
    // objects in the file, read when first asked (ReadTagInPieces.h).
    bool LeaveLargeData = false;
    // The version that SaveFrames writes (3 or 4); 0 keeps the tag's own.
    std::uint8_t UpdateVersion = 0;
    // The ids of the frames that the last SaveFrames left out, the version
    // written having no form for them.
    std::vector<std::string> DroppedFrames;

private:
    // Filled in by the engine boundary (src/legacy/).
    struct Link;

    enum class Access { Read, Write };
    void OpenTag(Access access = Access::Read);
    void NoteWrittenDocument();
    void CloseTag();

    std::unique_ptr<Link> lTagHandle; // the engine's tag while a file is linked
    std::string sFileName;
    std::shared_ptr<const ByteString> sTagBytes; // a tag region in memory
    std::shared_ptr<id3v2::Document> sDocument;  // a tag region's document
    const PosixFile* sOpenFile = nullptr;        // a file the caller keeps open
    ByteString sRenderedTag;
    std::int16_t iFrameCount = 0;
    std::int32_t lFramesSize = 0;
    std::uint8_t bytVersion = 0;
};

} // namespace kestrel
