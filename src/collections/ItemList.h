#pragma once

#include <kestrel/Error.h>
#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kestrel::detail {

// The 0-based position of a 1-based item index. Items carry no keys, so a
// text (or byte data) is error 5; a position outside 1..count is error 9.
std::size_t ItemPosition(const Value& vntIndexKey, std::size_t count);

// Removes the item at a 1-based index; the frame handle of an item that
// came from a frame is kept so that the next update deletes that frame.
template <class Items, class FrameOf>
void RemoveItem(Items& items, std::vector<std::uint64_t>& deletedFrames, const Value& vntIndexKey, FrameOf frameOf)
{
    const std::size_t position = ItemPosition(vntIndexKey, items.size());
    if (const std::uint64_t frame = frameOf(*items[position]))
        deletedFrames.push_back(frame);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
}

// Removes every item, the last one first. The count is a 16-bit number in
// the automation interface: a larger collection is an overflow error, raised
// before anything is removed.
template <class Items, class FrameOf>
void ClearItems(Items& items, std::vector<std::uint64_t>& deletedFrames, FrameOf frameOf)
{
    if (items.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
        throw Error(kOverflow, "Overflow: the collection holds more than 32767 items");
    for (auto n = static_cast<int>(items.size()); n >= 1; --n)
        RemoveItem(items, deletedFrames, Value(n), frameOf);
}

} // namespace kestrel::detail
