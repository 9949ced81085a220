// Loads any bytes as an MP3 file through the frame container, then saves the
// frames back into it, and once more converted to the other ID3v2 version:
// none may crash, hang or touch memory out of bounds.
#include <cstdint>
#include <string>

#include "WriteInput.h"
#include "legacy/clsID3MP3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& name = InputFile();
    if (!WriteInput(name, data, size))
        return 0;

    kestrel::clsID3MP3 container;
    container.SetFileName(name);
    container.HasTagType(kestrel::kTagID3v1 | kestrel::kTagID3v2);
    container.SaveFrames();
    container.UpdateVersion = container.TagVersion() == 4 ? 3 : 4;
    container.SaveFrames();
    return 0;
}
