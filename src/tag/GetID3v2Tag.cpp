#include <kestrel/ID3Tag.h>

#include "collections/FrameListing.h"
#include "frames/clsID3MP3.h"

namespace kestrel {

// 2 tag found, 1 no ID3v2 tag, 0 no such file, else the loading's error
// number; with IncludeMP3Info the result of GetMP3Info instead.
std::int32_t ID3Tag::GetID3v2Tag(const std::string& FileName, bool IncludeMP3Info)
{
    ClearV2Values();
    std::int32_t readCode = 0;
    {
        clsID3MP3 container;
        readCode = container.SetFileName(FileName);
        bTagPresentV2 = readCode == 2;
        colFramesV2 = container.ColFrames;
        colFrameListingV2 = detail::FrameListing::FromContents(*container.Contents);
        lTagVersionV2 = container.TagVersion();
    }
    colPicturesV2 = FramesToPictures();
    colCommentsV2 = FramesToComments();
    lFrameCountV2 = static_cast<std::int32_t>(colFramesV2->size());
    return IncludeMP3Info ? GetMP3Info(FileName) : readCode;
}

} // namespace kestrel
