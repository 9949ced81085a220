#pragma once

#include <cstddef>

#include "support/Fixtures.h"

namespace kestrel::test {

// The layout of a file as the formats define it, worked out here on its
// own: the declared ID3v2 tag at the start (footer included), the ID3v1
// trailer at the end and what lies between.
struct Layout {
    std::size_t tag = 0;
    std::size_t trailer = 0;
    bool tagFits = true;
};
Layout LayoutOf(const Bytes& file);

// Bytes [from, to) of `bytes`.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to);
bool Contains(const Bytes& haystack, const Bytes& needle);
std::size_t CountOf(const Bytes& haystack, const Bytes& needle);

} // namespace kestrel::test
