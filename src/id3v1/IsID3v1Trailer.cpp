/*
 * Tells whether a file's last 128 bytes are an ID3v1 trailer, refusing short files and spans of
 * another size before it looks for TAG.
 */
#include <kestrel/TagExtents.h>

#include <algorithm>
#include <array>

#include "id3v1/ID3v1Record.h"

namespace kestrel {

bool IsID3v1Trailer(std::span<const std::uint8_t> last, std::int64_t fileSize)
{
    if (fileSize < kShortestFileWithTrailer || last.size() != ID3v1Record::kSize)
        return false;
    std::array<char, ID3v1Record::kSize> bytes{};
    std::copy(last.begin(), last.end(), bytes.begin());
    return ID3v1Record::FromBytes(bytes).HasTagIdentifier();
}

} // namespace kestrel
