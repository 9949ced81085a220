/*
 * Reports what the tag object's state holds about the ID3v2 version, a truncated tag and the
 * frames dropped by an update, and lets the client choose the version that updates write.
 */
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include "api/ID3TagState.h"

namespace kestrel {

std::int32_t ID3Tag::TagVersionV2() const
{
    return state_->lTagVersionV2;
}

bool ID3Tag::TruncatedV2() const
{
    return state_->bTruncatedV2;
}

std::int32_t ID3Tag::UpdateVersionV2() const
{
    return state_->lUpdateVersionV2;
}

void ID3Tag::UpdateVersionV2(std::int32_t NewVersion)
{
    // The test comes before the assignment, so a refused version leaves the earlier choice in
    // force.
    if (NewVersion != 0 && NewVersion != 3 && NewVersion != 4)
        throw Error(kInvalidArgument, "Invalid procedure call or argument: updates write ID3v2.3 or 2.4 (3 or 4, 0 "
                                      "keeps the tag's version), not " +
                                          std::to_string(NewVersion));
    state_->lUpdateVersionV2 = NewVersion;
}

std::string ID3Tag::DroppedFramesV2() const
{
    return state_->sDroppedFramesV2;
}

} // namespace kestrel
