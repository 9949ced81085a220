/*
 * Computes how many padding bytes follow a tag, either filling the old room exactly or rounding a
 * new size up to a block boundary.
 */
#include "io/TagPadding.h"

#include <algorithm>

namespace kestrel::modID3 {

namespace {

constexpr std::int64_t kGrowthPadding = 1024;
constexpr std::int64_t kBoundary = 4096;
constexpr std::int64_t kLargePadding = 64 * 1024;
// The 10-byte header and the largest size its 28 bits hold.
constexpr std::int64_t kLargestTag = 10 + 0x0FFFFFFF;

} // namespace

std::int64_t TagPadding(std::int64_t tagSize, std::int64_t oldRoom, std::int64_t oldPadding)
{
    std::int64_t padding = 0;
    // Without old room, a tagSize of 3000 gives 4096 - 3000 = 1096, while 3500 needs the next
    // boundary: 8192 - 3500 = 4692.
    if (oldRoom > 0 && tagSize <= oldRoom && (oldRoom - tagSize <= kLargePadding || oldRoom - tagSize <= oldPadding))
        padding = oldRoom - tagSize;
    else
        padding = (tagSize + kGrowthPadding + kBoundary - 1) / kBoundary * kBoundary - tagSize;
    return std::clamp<std::int64_t>(padding, 0, std::max<std::int64_t>(0, kLargestTag - tagSize));
}

} // namespace kestrel::modID3
