#pragma once

#include <kestrel/Catalogue.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrel::id3v2 {

// The kinds of field that frame bodies are made of.
using Field = FrameField;

struct FrameLayout {
    std::array<Field, 9> fieldArray;
    std::uint8_t count;

    std::span<const Field> fields() const { return {fieldArray.data(), count}; }
    bool has(Field field) const;
};

// The layout of a frame kind; nullptr for FrameKind::Other, whose frames
// are kept as the file holds them.
const FrameLayout* LayoutOf(FrameKind kind);

// The layout of a frame by its four-character id (the ID3v2.2 picture by
// "PIC"): the catalogue's kind of the id, else a text frame for T... and a
// URL frame for W.... nullptr for kinds whose body Kestrel does not read;
// those frames are kept as the file holds them.
const FrameLayout* LayoutFor(std::string_view id);

// The kind of a four-character id as LayoutFor takes it.
FrameKind KindOfLaterID(std::string_view id);

} // namespace kestrel::id3v2
