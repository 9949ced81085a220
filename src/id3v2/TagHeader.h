#pragma once

#include <kestrel/TagExtents.h>
#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::id3v2 {

// The ten bytes that open an ID3v2 tag: "ID3", major version, revision,
// flags and the syncsafe size of everything between header and footer.
struct TagHeader {
    static constexpr std::size_t kSize = kID3v2HeaderSize;
    static constexpr std::uint8_t kFooterFlag = 0x10; // ID3v2.4's; older versions define no such flag

    std::uint8_t major = 3;
    std::uint8_t revision = 0;
    std::uint8_t flags = 0;
    std::uint32_t size = 0;

    bool unsynchronised() const { return (flags & 0x80) != 0; }
    // In ID3v2.2 the same bit marks a compressed tag, which no one defined.
    bool hasExtendedHeader() const { return major >= 3 && (flags & 0x40) != 0; }
    bool compressedV22() const { return major == 2 && (flags & 0x40) != 0; }
    bool hasFooter() const { return major == 4 && (flags & kFooterFlag) != 0; }
    // Header, body and footer: the bytes the tag occupies in the file.
    std::uint64_t completeSize() const { return kSize + std::uint64_t{size} + (hasFooter() ? kSize : 0); }
};

enum class HeaderForm {
    None,    // the bytes do not start with "ID3"
    Valid,   // a tag of version 2.2, 2.3 or 2.4 with a syncsafe size
    Invalid, // "ID3", but a version or size that no tag can have
};

struct ParsedHeader {
    HeaderForm form = HeaderForm::None;
    TagHeader header;
};

ParsedHeader ParseTagHeader(std::span<const std::uint8_t> bytes);

// The ten bytes under "ID3" (or "3DI") as they stand, whatever version
// they give: readers differ in which of them they take for a tag. ffmpeg,
// and the MPEG analysis with it, skips any with a syncsafe size whose
// version and revision are not 0xFF, and a footer wherever the flag is set.
struct HeaderFields {
    std::uint8_t major = 0;
    std::uint8_t revision = 0;
    std::uint8_t flags = 0;
    std::optional<std::uint32_t> size; // none when a size byte has its top bit set
};
// None when the bytes are fewer than ten or do not start with "ID3".
std::optional<HeaderFields> HeaderFieldsOf(std::span<const std::uint8_t> bytes);
std::optional<HeaderFields> FooterFieldsOf(std::span<const std::uint8_t> bytes);

// Writes the ten header bytes to `out`.
void RenderTagHeader(const TagHeader& header, std::uint8_t* out);

// The footer of an ID3v2.4 tag repeats the header under "3DI".
bool IsFooter(std::span<const std::uint8_t> bytes);
void RenderFooter(const TagHeader& header, std::uint8_t* out);

} // namespace kestrel::id3v2
