/*
 * Reads and writes the ten-byte blocks at the two ends of a tag. Header and footer share one
 * layout and differ only in their magic letters, so one pair of helpers serves both.
 */
#include "id3v2/TagHeader.h"

#include <algorithm>

#include "id3v2/SyncSafe.h"

namespace kestrel::id3v2 {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char (&magic)[4])
{
    // Asking for all ten bytes, not just three, lets ParseTagHeader index up to byte 9 unchecked.
    return bytes.size() >= TagHeader::kSize && std::equal(magic, magic + 3, bytes.begin());
}

void Render(const TagHeader& header, const char (&magic)[4], std::uint8_t* out)
{
    std::copy(magic, magic + 3, out);
    out[3] = header.major;
    out[4] = header.revision;
    out[5] = header.flags;
    // Keeps 28 bits only: a size above kLargestSyncSafe would lose its top bits here, so RenderTag
    // rejects one beforehand.
    RenderSyncSafe32(header.size, out + 6);
}

} // namespace

ParsedHeader ParseTagHeader(std::span<const std::uint8_t> bytes)
{
    ParsedHeader parsed;
    if (!StartsWith(bytes, "ID3"))
        return parsed;
    parsed.form = HeaderForm::Invalid;
    const std::optional<std::uint32_t> size = SyncSafe32(bytes.data() + 6);
    // A revision of 0xFF is reserved: it never belongs to a real tag.
    if (bytes[3] < 2 || bytes[3] > 4 || bytes[4] == 0xFF || !size)
        return parsed;
    parsed.form = HeaderForm::Valid;
    parsed.header = TagHeader{bytes[3], bytes[4], bytes[5], *size};
    return parsed;
}

void RenderTagHeader(const TagHeader& header, std::uint8_t* out)
{
    Render(header, "ID3", out);
}

bool IsFooter(std::span<const std::uint8_t> bytes)
{
    return StartsWith(bytes, "3DI");
}

void RenderFooter(const TagHeader& header, std::uint8_t* out)
{
    Render(header, "3DI", out);
}

} // namespace kestrel::id3v2
