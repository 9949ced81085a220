/*
 * Gives clients read access to a listing of frames by iteration, count or index; it offers no way
 * to add or remove one.
 */
#include <kestrel/FramesV2.h>

#include <kestrel/Error.h>

#include "collections/FramesV2State.h"
#include "collections/ItemList.h"

namespace kestrel {

FramesV2::FramesV2() : state_(std::make_unique<State>()) {}
FramesV2::~FramesV2() = default;

FramesV2::Items::const_iterator FramesV2::begin() const
{
    return state_->mcolItems.begin();
}

FramesV2::Items::const_iterator FramesV2::end() const
{
    return state_->mcolItems.end();
}

std::shared_ptr<FrameV2> FramesV2::Item(const Value& vntIndexKey) const
{
    // Indexes count from 1: in a list of three, 3 is the last and 0 raises an error.
    return state_->mcolItems[detail::ItemPosition(vntIndexKey, state_->mcolItems.size())];
}

std::int32_t FramesV2::Count() const
{
    return static_cast<std::int32_t>(state_->mcolItems.size());
}

} // namespace kestrel
