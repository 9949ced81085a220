/*
 * Converts between the 32 bytes of an APE header or footer and the APEFooter struct. Parsing and
 * rendering share the little-endian helpers, which the item code uses as well.
 */
#include "trailing/APEFooter.h"

#include <cstring>

namespace kestrel::trailing {

namespace {

constexpr char kPreamble[8] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};

} // namespace

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // The caller makes sure that four bytes follow `at`. Each byte is widened first, as a shift by
    // 24 in plain int could reach the sign bit.
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

void AppendLittleEndian32(ByteString& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::optional<APEFooter> ParseAPEFooter(std::span<const std::uint8_t, kAPEFooterSize> bytes)
{
    if (std::memcmp(bytes.data(), kPreamble, sizeof kPreamble) != 0)
        return std::nullopt;
    APEFooter footer;
    footer.version = LittleEndian32(bytes, 8);
    footer.size = LittleEndian32(bytes, 12);
    footer.itemCount = LittleEndian32(bytes, 16);
    footer.flags = LittleEndian32(bytes, 20);
    // APEv1 has no flags: its footer is never a header.
    footer.isHeader = footer.version >= 2000 && (footer.flags & APEFooter::kIsHeader) != 0;
    // With the flags zeroed hasHeader() is false, so extent() of an APEv1 tag is just its size.
    if (footer.version < 2000)
        footer.flags = 0;
    // ParseAPETag subtracts the footer's 32 bytes from this size, which would wrap around below
    // 32.
    if (footer.size < kAPEFooterSize)
        return std::nullopt;
    return footer;
}

void RenderAPEFooter(const APEFooter& footer, ByteString& out)
{
    out.insert(out.end(), kPreamble, kPreamble + sizeof kPreamble);
    AppendLittleEndian32(out, footer.version);
    AppendLittleEndian32(out, footer.size);
    AppendLittleEndian32(out, footer.itemCount);
    AppendLittleEndian32(out, footer.flags | (footer.isHeader ? APEFooter::kIsHeader : 0));
    out.insert(out.end(), 8, 0);
}

} // namespace kestrel::trailing
