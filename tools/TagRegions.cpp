#include "TagRegions.h"

#include "RegularFile.h"

#include <algorithm>

namespace kestrel::tool {

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kTrailerSize = 128;
// The library takes a file this short for one without a trailer.
constexpr std::int64_t kShortestWithTrailer = 258;

// The whole tag's length from its header; a header whose size is not
// syncsafe counts for its ten bytes alone, as no tag can be written over it.
std::int64_t TagLength(const std::uint8_t* h)
{
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3')
        return 0;
    if (h[6] >= 0x80 || h[7] >= 0x80 || h[8] >= 0x80 || h[9] >= 0x80)
        return kHeaderSize;
    const std::int64_t body =
        (std::int64_t(h[6]) << 21) | (std::int64_t(h[7]) << 14) | (std::int64_t(h[8]) << 7) | h[9];
    const bool footer = h[3] == 4 && (h[5] & 0x10) != 0;
    return kHeaderSize + body + (footer ? kHeaderSize : 0);
}

} // namespace

TagRegions TagRegions::Read(const std::string& file)
{
    const RegularFile in(file);
    TagRegions out;
    out.status = in.status();
    std::uint8_t header[kHeaderSize] = {};
    if (in.ReadAt(0, header, kHeaderSize) == kHeaderSize) {
        const std::int64_t length = std::min<std::int64_t>(TagLength(header), in.size());
        out.id3v2.resize(static_cast<std::size_t>(length));
        out.id3v2.resize(in.ReadAt(0, out.id3v2.data(), out.id3v2.size()));
    }
    const std::int64_t lastSize = std::min<std::int64_t>(kTrailerSize, in.size());
    out.last.resize(static_cast<std::size_t>(lastSize));
    out.last.resize(in.ReadAt(in.size() - lastSize, out.last.data(), out.last.size()));
    return out;
}

bool TagRegions::hasTrailer() const
{
    return status.st_size >= kShortestWithTrailer && last.size() == kTrailerSize && last[0] == 'T' && last[1] == 'A' &&
           last[2] == 'G';
}

bool TagRegions::SameBytes(const TagRegions& other) const
{
    return status.st_dev == other.status.st_dev && status.st_ino == other.status.st_ino &&
           status.st_size == other.status.st_size && id3v2 == other.id3v2 && last == other.last;
}

} // namespace kestrel::tool
