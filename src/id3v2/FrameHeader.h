#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestrel::id3v2 {

// The header of one frame: six bytes in ID3v2.2 (three-character id, 24-bit
// size), ten in 2.3 and 2.4 (four-character id, 32-bit size, syncsafe in
// 2.4, two flag bytes whose layout differs between the two).
struct FrameHeader {
    std::string id;          // as the tag holds it
    std::uint32_t size = 0;  // bytes of the frame after its header
    std::uint16_t flags = 0; // both flag bytes, as stored
};

constexpr std::size_t FrameHeaderSize(std::uint8_t major)
{
    return major == 2 ? 6 : 10;
}

// How a tag stores frame sizes: ID3v2.4 asks for syncsafe sizes, but iTunes
// and others wrote plain 32-bit ones into 2.4 tags.
enum class SizeForm { Plain, SyncSafe };

constexpr SizeForm SizeFormOf(std::uint8_t major)
{
    return major == 4 ? SizeForm::SyncSafe : SizeForm::Plain;
}

// Nothing when fewer bytes than a header are left, or a syncsafe size is not.
std::optional<FrameHeader> ParseFrameHeader(std::span<const std::uint8_t> bytes, std::uint8_t major, SizeForm form);
// The size field of that header alone.
std::optional<std::uint32_t> ParseFrameSize(std::span<const std::uint8_t> bytes, std::uint8_t major, SizeForm form);
// Nothing when the size does not fit the header of that version.
std::optional<ByteString> RenderFrameHeader(const FrameHeader& header, std::uint8_t major);

// A frame id of upper-case letters and digits; in a 2.3 or 2.4 tag also a
// three-character one padded with a space or a zero byte, as iTunes writes
// ID3v2.2 ids into 2.3 tags.
bool IsValidFrameID(std::span<const std::uint8_t> id);
// The id without the padding of a three-character id in a four-byte field.
std::string TrimmedFrameID(const std::string& id);

// What the flags ask of a frame's content, by version.
struct FrameFlags {
    bool compressed = false;
    bool encrypted = false;
    bool grouped = false;
    bool unsynchronised = false;      // ID3v2.4 only
    bool dataLengthIndicator = false; // ID3v2.4 only
    // Four bytes of inflated (2.3) or data length (2.4) after the header.
    bool lengthField = false;
};

FrameFlags FlagsOf(std::uint16_t flags, std::uint8_t major);
// The bytes between the header and the content: 2.3 puts the inflated size
// (4), the encryption method (1) and the group (1) there, 2.4 the group (1),
// the encryption method (1) and the data length (4).
std::size_t ExtraHeaderBytes(const FrameFlags& flags);

} // namespace kestrel::id3v2
