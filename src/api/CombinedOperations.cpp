#include <kestrel/ID3Tag.h>

#include "io/PosixFile.h"
#include "api/ID3TagState.h"

namespace kestrel {

// Both tag kinds in one call, ID3v1 first; the MPEG analysis runs at most once, last.

// The chain of the single reads, on one open of the file when it opens.
std::int32_t ID3Tag::GetID3v1v2Tag(const std::string& FileName, bool IncludeMP3Info)
{
    State& s = *state_;
    const std::optional<PosixFile> file = OpenForReading(FileName);
    s.RememberRead(file ? &*file : nullptr, FileName);
    if (file) {
        std::int32_t r = s.ReadID3v1Tag(*file, FileName);
        // The MPEG analysis takes the start of the file from the tag's read.
        std::span<const std::uint8_t> known;
        if (r == 1 || r == 2) {
            r = s.ReadID3v2Tag(*file, FileName);
            known = s.ReadBytes();
        }
        if (IncludeMP3Info)
            r = s.ReadMP3Info(&*file, FileName, known);
        return r;
    }
    std::int32_t r = GetID3v1Tag(FileName, false);
    if (r == 1 || r == 2)
        r = GetID3v2Tag(FileName, false);
    if (IncludeMP3Info)
        r = GetMP3Info(FileName);
    return r;
}

std::int32_t ID3Tag::UpdateID3v1v2Tag(const std::string& FileName)
{
    std::int32_t r = UpdateID3v1Tag(FileName);
    if (r == 0)
        r = UpdateID3v2Tag(FileName);
    return r;
}

std::int32_t ID3Tag::RemoveID3v1v2Tag(const std::string& FileName)
{
    std::int32_t r = RemoveID3v1Tag(FileName);
    if (r == 0)
        r = RemoveID3v2Tag(FileName);
    return r;
}

} // namespace kestrel
