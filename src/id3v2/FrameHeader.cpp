/*
 * Turns the bytes at the start of a frame into a FrameHeader and back, and works out what its
 * flags mean for the bytes that follow. ParseFrameHeader takes the size from ParseFrameSize and
 * stores id and flags as found; checking the id is left to IsValidFrameID. FlagsOf translates the
 * version's flag bits into one common form, from which ExtraHeaderBytes counts the bytes before
 * the content.
 */
#include "id3v2/FrameHeader.h"

#include "id3v2/SyncSafe.h"

namespace kestrel::id3v2 {

namespace {

bool IsIdCharacter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Flag bits of the second flag byte.
constexpr std::uint16_t kV23Compressed = 0x0080;
constexpr std::uint16_t kV23Encrypted = 0x0040;
constexpr std::uint16_t kV23Grouped = 0x0020;
// The same bit means encrypted in 2.3 and grouped in 2.4, so flags can't be read without the
// version.
constexpr std::uint16_t kV24Grouped = 0x0040;
constexpr std::uint16_t kV24Compressed = 0x0008;
constexpr std::uint16_t kV24Encrypted = 0x0004;
constexpr std::uint16_t kV24Unsynchronised = 0x0002;
constexpr std::uint16_t kV24DataLength = 0x0001;

} // namespace

std::optional<std::uint32_t> ParseFrameSize(std::span<const std::uint8_t> bytes, std::uint8_t major, SizeForm form)
{
    // The fixed indexes below, and those in ParseFrameHeader up to bytes[9], rely on this check.
    if (bytes.size() < FrameHeaderSize(major))
        return std::nullopt;
    if (major == 2)
        return (std::uint32_t{bytes[3]} << 16) | (std::uint32_t{bytes[4]} << 8) | bytes[5];
    if (form == SizeForm::SyncSafe)
        return SyncSafe32(bytes.data() + 4);
    return BigEndian32(bytes.data() + 4);
}

std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes, std::uint8_t major, SizeForm form)
{
    const std::optional<std::uint32_t> size = ParseFrameSize(bytes, major, form);
    if (!size)
        return std::nullopt;
    FrameHeader header;
    header.id.assign(bytes.begin(), bytes.begin() + (major == 2 ? 3 : 4));
    header.size = *size;
    if (major != 2)
        header.flags = static_cast<std::uint16_t>((bytes[8] << 8) | bytes[9]);
    return header;
}

std::optional<ByteString> RenderFrameHeader(const FrameHeader& header, std::uint8_t major)
{
    if (major == 2) {
        if (header.id.size() != 3 || header.size > 0xFFFFFF)
            return std::nullopt;
        ByteString out(header.id.begin(), header.id.end());
        for (int shift = 16; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>((header.size >> shift) & 0xFF));
        return out;
    }
    // A 2.4 size is written syncsafe even if it was read as a plain one, hence the lower limit. In
    // 2.3 any 32-bit size fits.
    if (header.id.size() != 4 || (major == 4 && header.size > kLargestSyncSafe))
        return std::nullopt;
    ByteString out(10);
    std::copy(header.id.begin(), header.id.end(), out.begin());
    if (major == 4)
        RenderSyncSafe32(header.size, out.data() + 4);
    else
        RenderBigEndian32(header.size, out.data() + 4);
    out[8] = static_cast<std::uint8_t>(header.flags >> 8);
    out[9] = static_cast<std::uint8_t>(header.flags & 0xFF);
    return out;
}

bool IsValidFrameID(std::span<const std::uint8_t> id)
{
    if (id.size() < 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (!IsIdCharacter(id[i]))
            return false;
    // The length test comes first so that id[3] is not read from a three-byte id.
    return id.size() == 3 || IsIdCharacter(id[3]) || id[3] == ' ' || id[3] == '\0';
}

std::string TrimmedFrameID(const std::string& id)
{
    if (id.size() == 4 && (id[3] == ' ' || id[3] == '\0'))
        return id.substr(0, 3);
    return id;
}

FrameFlags FlagsOf(std::uint16_t flags, std::uint8_t major)
{
    // For a version other than 3 or 4 all flags stay false, so ExtraHeaderBytes gives 0.
    FrameFlags out;
    if (major == 3) {
        out.compressed = flags & kV23Compressed;
        out.encrypted = flags & kV23Encrypted;
        out.grouped = flags & kV23Grouped;
        out.lengthField = out.compressed;
    } else if (major == 4) {
        out.compressed = flags & kV24Compressed;
        out.encrypted = flags & kV24Encrypted;
        out.grouped = flags & kV24Grouped;
        out.unsynchronised = flags & kV24Unsynchronised;
        out.dataLengthIndicator = flags & kV24DataLength;
        // In 2.4 the length field has its own bit; compression alone adds no bytes here.
        out.lengthField = out.dataLengthIndicator;
    }
    return out;
}

std::size_t ExtraHeaderBytes(const FrameFlags& flags)
{
    // For example, 2.4 flags 0x0045 (grouped, encrypted, data length) give 4 + 1 + 1 = 6.
    return (flags.lengthField ? 4 : 0) + (flags.encrypted ? 1 : 0) + (flags.grouped ? 1 : 0);
}

} // namespace kestrel::id3v2
