/*
 * Finds where a file's ID3v2 tag ends and whether an ID3v1 trailer closes it by looking at raw
 * bytes, and cuts or searches byte ranges.
 */
#include "support/FileLayout.h"

#include <algorithm>

namespace kestrel::test {

Layout LayoutOf(const Bytes& file)
{
    Layout layout;
    if (file.size() >= 10 && file[0] == 'I' && file[1] == 'D' && file[2] == '3' &&
        (file[6] | file[7] | file[8] | file[9]) < 0x80) {
        // Size bytes carry seven bits apiece: 00 00 02 01 is 2 * 128 + 1 = 257, so the tag spans
        // 267 bytes with its header.
        const std::size_t size =
            (std::size_t{file[6]} << 21) | (std::size_t{file[7]} << 14) | (std::size_t{file[8]} << 7) | file[9];
        // The footer is ten bytes that the declared size leaves out; just version 4 has it.
        const bool footer = file[3] == 4 && (file[5] & 0x10);
        layout.tag = 10 + size + (footer ? 10 : 0);
        layout.tagFits = layout.tag <= file.size();
    }
    if (file.size() >= 128 && file[file.size() - 128] == 'T' && file[file.size() - 127] == 'A' &&
        file[file.size() - 126] == 'G')
        layout.trailer = 128;
    return layout;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::size_t CountOf(const Bytes& haystack, const Bytes& needle)
{
    std::size_t count = 0;
    // Stepping one byte past the start of a match counts overlaps: AA occurs twice in AAA.
    for (auto at = haystack.begin();
         (at = std::search(at, haystack.end(), needle.begin(), needle.end())) != haystack.end(); ++at)
        ++count;
    return count;
}

} // namespace kestrel::test
