#include <kestrel/ID3Tag.h>

#include "collections/FramesV2State.h"
#include "api/ID3TagState.h"

namespace kestrel {

// The listing is replaced as a whole by each read and update, never changed
// in place, so clients may keep the one they got.
std::shared_ptr<kestrel::FramesV2> ID3Tag::FramesV2() const
{
    return state_->colFrameListingV2 ? state_->colFrameListingV2 : FramesV2::State::Empty();
}

} // namespace kestrel
