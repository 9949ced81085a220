/*
 * Overwrites the last byte of a file with 255 if its final 128 bytes begin with "TAG", and returns
 * without writing otherwise.
 */
#include "TrailerGenre.h"

#include "files/LockedFile.h"

#include <cstdint>

namespace kestrel::tool {

void ClearTrailerGenre(const std::string& file, const struct stat& read)
{
    modID3::WriteConditions conditions;
    conditions.read = modID3::ReadFile::Of(read);
    const modID3::LockedFile target(file, conditions);
    constexpr std::int64_t kTrailerSize = 128;
    // In a shorter file the offset of the trailer would be negative.
    if (target.length() < kTrailerSize)
        return;
    std::uint8_t trailer[3] = {};
    if (target.file().readAt(target.length() - kTrailerSize, trailer, sizeof trailer) != sizeof trailer ||
        trailer[0] != 'T' || trailer[1] != 'A' || trailer[2] != 'G')
        return;
    const std::uint8_t none = 255;
    // The genre is the last of the trailer's 128 bytes.
    target.file().writeAt(target.length() - 1, &none, 1);
}

} // namespace kestrel::tool
