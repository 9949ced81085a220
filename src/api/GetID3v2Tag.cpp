#include <kestrel/ID3Tag.h>

#include <kestrel/Error.h>

#include "io/PosixFile.h"
#include "collections/FramesV2State.h"
#include "io/modID3.h"
#include "legacy/clsID3MP3.h"
#include "api/ID3TagState.h"

namespace kestrel {

// 2 tag found, 1 no ID3v2 tag, 0 no such file, else the loading's error
// number; with IncludeMP3Info the result of GetMP3Info instead.
std::int32_t ID3Tag::GetID3v2Tag(const std::string& FileName, bool IncludeMP3Info)
{
    State& s = *state_;
    const std::optional<PosixFile> file = OpenForReading(FileName);
    s.RememberRead(file ? &*file : nullptr, FileName);
    if (file) {
        const std::int32_t readCode = s.ReadID3v2Tag(*file, FileName);
        return IncludeMP3Info ? s.ReadMP3Info(&*file, FileName, s.ReadBytes()) : readCode;
    }
    s.ClearV2Values();
    std::int32_t readCode = kPathFileAccessError;
    clsID3MP3 container;
    // A FIFO would block the engine's open, a device never end its read.
    if (!modID3::IsSpecialFile(FileName)) {
        container.LeavePictureData = true;
        readCode = container.SetFileName(FileName);
        s.bTagPresentV2 = readCode == 2;
    }
    s.TakeLoadedFrames(container);
    return IncludeMP3Info ? GetMP3Info(FileName) : readCode;
}

std::int32_t ID3Tag::State::ReadID3v2Tag(const PosixFile& file, const std::string& FileName)
{
    ClearV2Values();
    clsID3MP3 container;
    container.LeavePictureData = true;
    container.LeaveLargeData = bLazyPicturesV2;
    const std::int32_t readCode = container.SetOpenFile(file, FileName);
    bTagPresentV2 = readCode == 2;
    // The header the read parsed tells: no second read of it.
    bTruncatedV2 =
        bTagPresentV2 && container.Document && container.Document->tagSize() > static_cast<std::uint64_t>(file.size());
    TakeLoadedFrames(container);
    return readCode;
}

void ID3Tag::State::TakeLoadedFrames(const clsID3MP3& container)
{
    colFramesV2 = container.ColFrames;
    docV2 = container.Document;
    ReadRecordsInCodePage();
    colFrameListingV2.Reset(container.Document, eReadPageV2);
    lTagVersionV2 = container.TagVersion();
    colPicturesV2 = FramesToPictures();
    colCommentsV2 = FramesToComments();
    lFrameCountV2 = static_cast<std::int32_t>(colFramesV2->size());
}

} // namespace kestrel
