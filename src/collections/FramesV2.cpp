/*
 * Gives read access to a finished frame listing, with 1-based lookup through the same index check
 * as the other collections.
 */
#include <kestrel/FramesV2.h>

#include <kestrel/Error.h>

#include "collections/ItemList.h"

namespace kestrel {

std::shared_ptr<FrameV2> FramesV2::Item(const Value& vntIndexKey) const
{
    return mcolItems[detail::ItemPosition(vntIndexKey, mcolItems.size())];
}

std::int32_t FramesV2::Count() const
{
    return static_cast<std::int32_t>(mcolItems.size());
}

} // namespace kestrel
