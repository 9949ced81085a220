#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include <kestrel/Value.h>

namespace kestrel::trailing {

// The 32 bytes that close an APE tag (its footer) and may open it (its
// header): "APETAGEX", version, the size of items and footer, the item
// count, flags, 8 reserved bytes, all little-endian. APEv1 tags have no
// header.
inline constexpr std::size_t kAPEFooterSize = 32;

struct APEFooter {
    static constexpr std::uint32_t kHasHeader = 1u << 31;
    static constexpr std::uint32_t kHasNoFooter = 1u << 30;
    static constexpr std::uint32_t kIsHeader = 1u << 29;

    std::uint32_t version = 2000;
    std::uint32_t size = 0; // items and footer, no header
    std::uint32_t itemCount = 0;
    std::uint32_t flags = 0;
    bool isHeader = false;

    bool hasHeader() const { return (flags & kHasHeader) != 0; }
    // The bytes of the whole tag, header included.
    std::int64_t extent() const { return std::int64_t{size} + (hasHeader() ? std::int64_t{kAPEFooterSize} : 0); }
};

// Nothing when the bytes are no APE header or footer ("APETAGEX", a size
// that holds at least the footer).
std::optional<APEFooter> ParseAPEFooter(std::span<const std::uint8_t, kAPEFooterSize> bytes);
// The 32 bytes of this header or footer.
void RenderAPEFooter(const APEFooter& footer, ByteString& out);

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at);
void AppendLittleEndian32(ByteString& out, std::uint32_t value);

} // namespace kestrel::trailing
