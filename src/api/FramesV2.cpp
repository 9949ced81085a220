#include <kestrel/ID3Tag.h>

#include "collections/FramesV2State.h"
#include "api/ID3TagState.h"

namespace kestrel {

// The listing is replaced as a whole by each read and update, never changed
// in place, so clients may keep the one they got.
std::shared_ptr<kestrel::FramesV2> ID3Tag::FramesV2() const
{
    std::shared_ptr<kestrel::FramesV2> listing = state_->FrameListingV2();
    // A tag not read yet, or whose read stopped before the ID3v2 tag, lists
    // nothing. That empty listing is shared and lives on: a caller who
    // iterates *tag.FramesV2() holds no reference to it past the call.
    static const std::shared_ptr<kestrel::FramesV2> nothing = FramesV2::State::Empty();
    return listing ? listing : nothing;
}

std::shared_ptr<kestrel::FramesV2> ID3Tag::State::FrameListingV2() const
{
    return colFrameListingV2.Get(&ListingInCodePage);
}

} // namespace kestrel
