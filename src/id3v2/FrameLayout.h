#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrel::id3v2 {

// The kinds of field that frame bodies are made of.
enum class Field : std::uint8_t {
    Encoding,        // one byte, the encoding of the frame's texts
    Language,        // three ISO-8859-1 bytes (ISO 639-2)
    Description,     // encoded string, terminated
    Text,            // encoded string to the end of the frame
    TextList,        // encoded strings to the end, each but the last terminated
    Url,             // ISO-8859-1 to the end
    Owner,           // ISO-8859-1, terminated: UFID and PRIV owner, POPM email
    MimeType,        // ISO-8859-1, terminated
    ImageFormat,     // three ISO-8859-1 bytes ("JPG", "PNG"): ID3v2.2 pictures
    PictureType,     // one byte
    Rating,          // one byte
    Counter,         // big-endian integer to the end, at least four bytes
    OptionalCounter, // as Counter, or nothing at all (POPM)
    Data,            // bytes to the end
};

struct FrameLayout {
    std::string_view id;
    std::array<Field, 5> fieldArray;
    std::uint8_t count;

    std::span<const Field> fields() const { return {fieldArray.data(), count}; }
    bool has(Field field) const;
};

// The layout of a frame kind by its four-character id (the ID3v2.2 picture
// by "PIC"): exact rows first, then the text (T...) and URL (W...) frames.
// nullptr for kinds whose body Kestrel does not read; those frames are kept
// as the file holds them.
const FrameLayout* LayoutFor(std::string_view id);

} // namespace kestrel::id3v2
