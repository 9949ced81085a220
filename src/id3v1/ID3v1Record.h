#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <kestrel/TagExtents.h>

namespace kestrel {

// The 128-byte ID3v1 trailer. Text fields hold ISO-8859-1 bytes. The
// comment always spans 29 bytes and byte 126 is always the track: ID3v1.0
// and ID3v1.1 are not told apart.
struct ID3v1Record {
    static constexpr std::size_t kSize = kID3v1TrailerSize;
    static constexpr std::uint8_t kKeepByte = 255; // Track / Genre: keep the present byte

    std::array<char, 3> Tag{};
    std::array<char, 30> Title{};
    std::array<char, 30> Artist{};
    std::array<char, 30> Album{};
    std::array<char, 4> Year{};
    std::array<char, 29> Comment{};
    std::uint8_t Track = 0;
    std::uint8_t Genre = 0;

    static ID3v1Record FromBytes(const std::array<char, kSize>& bytes);
    std::array<char, kSize> ToBytes() const;
    bool HasTagIdentifier() const { return Tag[0] == 'T' && Tag[1] == 'A' && Tag[2] == 'G'; }
};

// A text field: the bytes of `text`, NUL-padded or cut to the width.
template <std::size_t N> std::array<char, N> PadField(const std::string& text)
{
    std::array<char, N> field{};
    for (std::size_t i = 0; i < N && i < text.size(); ++i)
        field[i] = text[i];
    return field;
}

// The keep marker of a text field: one NUL followed by spaces.
template <std::size_t N> std::array<char, N> KeepMarker()
{
    std::array<char, N> field;
    field.fill(' ');
    field[0] = '\0';
    return field;
}

} // namespace kestrel
