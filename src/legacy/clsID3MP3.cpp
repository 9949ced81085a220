/*
 * Keeps one tag source at a time (a document, region bytes, a caller's open file or a file name)
 * and links it to the engine for each operation. The Set methods clear the loaded state and the
 * other sources, then call LoadFrames unless a named file is missing or blank. OpenTag builds the
 * link from the source that is set, and CloseTag drops it.
 */
#include "legacy/clsID3MP3.h"

#include <kestrel/Error.h>

#include <array>

#include "io/modID3.h"
#include "legacy/ContainerLink.h"
#include "legacy/TrappedError.h"

namespace kestrel {

namespace {

constexpr std::array<std::int32_t, 5> kTagTypeBits = {kTagID3v1, kTagID3v2, kTagLyrics3, kTagLyrics3v2, kTagMusicMatch};

bool IsBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

clsID3MP3::clsID3MP3() = default;

clsID3MP3::~clsID3MP3()
{
    CloseTag();
    ClearValues();
}

void clsID3MP3::OpenTag(Access access)
{
    // The sources in memory and the open file ignore `access`, and an error while linking them
    // reaches the caller even on a read.
    if (sDocument) {
        lTagHandle = std::make_unique<Link>(sDocument, sRenderedTag);
        lFramesSize = lTagHandle->TagSize();
        return;
    }
    if (sTagBytes) {
        lTagHandle = std::make_unique<Link>(sTagBytes, sRenderedTag);
        lFramesSize = lTagHandle->TagSize();
        return;
    }
    if (sOpenFile) {
        lTagHandle = std::make_unique<Link>(*sOpenFile, sFileName, LeaveLargeData);
        lFramesSize = lTagHandle->TagSize();
        return;
    }
    if (sFileName.empty())
        return;
    try {
        lTagHandle = std::make_unique<Link>(sFileName, access);
    } catch (const Error& e) {
        // A file that cannot be read shows no tag; only a write reports why.
        if (access == Access::Write || e.number() == kOverflow)
            throw;
        lTagHandle.reset();
        return;
    }
    lFramesSize = lTagHandle->TagSize();
}

void clsID3MP3::CloseTag()
{
    lTagHandle.reset();
}

std::int32_t clsID3MP3::Update(std::int32_t)
{
    return SaveFrames();
}

bool clsID3MP3::HasTagType(std::int32_t eTagTypes)
{
    OpenTag();
    const bool present = lTagHandle && lTagHandle->HasTagType(eTagTypes);
    CloseTag();
    return present;
}

std::int32_t clsID3MP3::StripTags(std::int32_t eTagTypes)
{
    try {
        OpenTag(Access::Write);
        if (lTagHandle) {
            // Bits go in ascending order: 3 strips ID3v1, then ID3v2. The first error ends the
            // loop, and nothing restores what was stripped before it.
            for (const std::int32_t bit : kTagTypeBits) {
                if (!(eTagTypes & bit))
                    continue;
                if (const std::int32_t error = lTagHandle->Strip(bit)) {
                    CloseTag();
                    return error;
                }
            }
        }
        CloseTag();
        return 0;
    } catch (...) {
        CloseTag();
        return TrappedErrorNumber();
    }
}

void clsID3MP3::NoteWrittenDocument()
{
    // An unaltered document stands for itself. An empty rendering becomes a document over zero
    // bytes with the old name, so RenderedTag still has bytes to return.
    if (!sDocument->altered())
        WrittenDocument = sDocument;
    else if (sRenderedTag.empty())
        WrittenDocument = std::make_shared<id3v2::Document>(std::make_shared<const ByteString>(), sDocument->name());
    else
        WrittenDocument = sDocument->written(std::make_shared<const ByteString>(std::move(sRenderedTag)));
    // The last case moved the bytes out; from here RenderedTag reads them from WrittenDocument.
    sRenderedTag.clear();
}

void clsID3MP3::ClearValues()
{
    WrittenDocument.reset();
    WrittenHandles.clear();
    // A new list, not a cleared one: whoever shares the old list keeps its records.
    ColFrames = std::make_shared<FrameList>();
    Document.reset();
    bytVersion = 0;
}

std::int32_t clsID3MP3::SetOpenFile(const PosixFile& File, const std::string& NewName, bool KindsOnly)
{
    ClearValues();
    sTagBytes.reset();
    sDocument.reset();
    sFileName = NewName;
    sOpenFile = &File;
    const std::int32_t result = LoadFrames(KindsOnly);
    // The file is the caller's: no later operation of the container reads it.
    sOpenFile = nullptr;
    sFileName.clear();
    return result;
}

std::int32_t clsID3MP3::SetDocument(std::shared_ptr<id3v2::Document> Document, bool KindsOnly)
{
    ClearValues();
    sOpenFile = nullptr;
    sFileName.clear();
    sTagBytes.reset();
    // The parameter hides the member of that name. Being a copy, it survives ClearValues even when
    // the caller passes WrittenDocument.
    sDocument = std::move(Document);
    return LoadFrames(KindsOnly);
}

std::int32_t clsID3MP3::SetTagBytes(std::shared_ptr<const ByteString> TagBytes, bool KindsOnly)
{
    ClearValues();
    sOpenFile = nullptr;
    sDocument.reset();
    sFileName.clear();
    sTagBytes = std::move(TagBytes);
    // RenderedTag gives the region unchanged until a save. The bytes are read through sTagBytes,
    // as the parameter was just moved from, and must not be null.
    sRenderedTag = *sTagBytes;
    return LoadFrames(KindsOnly);
}

std::int32_t clsID3MP3::SetFileName(const std::string& NewName, bool KindsOnly)
{
    ClearValues();
    sTagBytes.reset();
    sDocument.reset();
    sOpenFile = nullptr;
    if (!modID3::FileExists(NewName))
        return 0;
    sFileName = NewName;
    if (IsBlank(NewName))
        return 0;
    return LoadFrames(KindsOnly);
}

} // namespace kestrel
