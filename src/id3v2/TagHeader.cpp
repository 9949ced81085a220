/*
 * Reads and writes the ID3v2 header and its footer twin, which differ here only in their three
 * magic bytes and so share one reader and one writer. Parsing goes from magic to raw fields to
 * range checks. The header is filled in only when all checks pass.
 */
#include "id3v2/TagHeader.h"

#include <algorithm>

#include "id3v2/SyncSafe.h"

namespace kestrel::id3v2 {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char (&magic)[4])
{
    // The length is tested first, so the fixed field offsets can be read once this holds.
    return bytes.size() >= TagHeader::kSize && std::equal(magic, magic + 3, bytes.begin());
}

std::optional<HeaderFields> FieldsOf(std::span<const std::uint8_t> bytes, const char (&magic)[4])
{
    if (!StartsWith(bytes, magic))
        return std::nullopt;
    // The size is empty when one of its four bytes has the top bit set; ParseTagHeader then
    // reports Invalid.
    return HeaderFields{bytes[3], bytes[4], bytes[5], SyncSafe32(bytes.data() + 6)};
}

void Render(const TagHeader& header, const char (&magic)[4], std::uint8_t* out)
{
    std::copy(magic, magic + 3, out);
    out[3] = header.major;
    out[4] = header.revision;
    out[5] = header.flags;
    // Seven bits a byte: 257 becomes 00 00 02 01. Bits above the 28th are dropped, so callers must
    // keep to kLargestSyncSafe.
    RenderSyncSafe32(header.size, out + 6);
}

} // namespace

std::optional<HeaderFields> HeaderFieldsOf(std::span<const std::uint8_t> bytes)
{
    return FieldsOf(bytes, "ID3");
}

std::optional<HeaderFields> FooterFieldsOf(std::span<const std::uint8_t> bytes)
{
    return FieldsOf(bytes, "3DI");
}

ParsedHeader ParseTagHeader(std::span<const std::uint8_t> bytes)
{
    ParsedHeader parsed;
    const std::optional<HeaderFields> fields = HeaderFieldsOf(bytes);
    if (!fields)
        return parsed;
    parsed.form = HeaderForm::Invalid;
    // A revision of 0xFF is reserved: it never belongs to a real tag.
    if (fields->major < 2 || fields->major > 4 || fields->revision == 0xFF || !fields->size)
        return parsed;
    parsed.form = HeaderForm::Valid;
    parsed.header = TagHeader{fields->major, fields->revision, fields->flags, *fields->size};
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
