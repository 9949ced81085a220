/*
 * Reads once the parts of a file that a tag write can touch, and compares two such readings. Read
 * opens the file, and hasTrailer and SameBytes then work from the bytes and status it kept.
 */
#include "TagRegions.h"

#include "RegularFile.h"

#include <kestrel/TagExtents.h>

#include <algorithm>
#include <span>

namespace kestrel::tool {

TagRegions TagRegions::Read(const std::string& file)
{
    const RegularFile in(file);
    TagRegions out;
    out.status = in.status();
    std::uint8_t header[kID3v2HeaderSize] = {};
    if (in.ReadAt(0, header, kID3v2HeaderSize) == kID3v2HeaderSize) {
        out.extent = ID3v2ExtentOf(header);
        const std::int64_t length = std::min<std::int64_t>(out.extent.size, in.size());
        out.id3v2.resize(static_cast<std::size_t>(length));
        // The second resize trims to what was read, so no zero padding passes for tag bytes.
        out.id3v2.resize(in.ReadAt(0, out.id3v2.data(), out.id3v2.size()));
    }
    const std::int64_t lastSize = std::min<std::int64_t>(kID3v1TrailerSize, in.size());
    out.last.resize(static_cast<std::size_t>(lastSize));
    out.last.resize(in.ReadAt(in.size() - lastSize, out.last.data(), out.last.size()));
    return out;
}

bool TagRegions::hasTrailer() const
{
    return IsID3v1Trailer(std::span(last.data(), last.size()), status.st_size);
}

bool TagRegions::SameBytes(const TagRegions& other) const
{
    // Device and inode count too, so a replacement file with equal bytes compares as different.
    return status.st_dev == other.status.st_dev && status.st_ino == other.status.st_ino &&
           status.st_size == other.status.st_size && id3v2 == other.id3v2 && last == other.last;
}

} // namespace kestrel::tool
