#include "trailing/ID3v2Extent.h"

#include "id3v2/TagHeader.h"

namespace kestrel::trailing {

namespace {

// ffmpeg's reading of a header: any version and revision but 0xFF, a
// syncsafe size, a footer whenever the flag is set.
std::optional<std::int64_t> BodySize(const std::optional<id3v2::HeaderFields>& fields)
{
    if (!fields || fields->major == 0xFF || fields->revision == 0xFF || !fields->size)
        return std::nullopt;
    return std::int64_t{*fields->size};
}

} // namespace

std::optional<std::int64_t> ID3v2TagFromHeader(std::span<const std::uint8_t, kID3v2HeaderSize> bytes)
{
    const auto fields = id3v2::HeaderFieldsOf(bytes);
    const auto body = BodySize(fields);
    if (!body)
        return std::nullopt;
    const bool footer = (fields->flags & id3v2::TagHeader::kFooterFlag) != 0;
    return *body + static_cast<std::int64_t>(kID3v2HeaderSize) * (footer ? 2 : 1);
}

std::optional<std::int64_t> ID3v2TagFromFooter(std::span<const std::uint8_t, kID3v2HeaderSize> bytes)
{
    const auto body = BodySize(id3v2::FooterFieldsOf(bytes));
    if (!body)
        return std::nullopt;
    return *body + 2 * static_cast<std::int64_t>(kID3v2HeaderSize);
}

} // namespace kestrel::trailing
