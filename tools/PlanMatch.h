#pragma once

#include "ApplyPlan.h"
#include "TagFields.h"

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// The fields that a plan changes, as they are and as they will be, for a
// dry run (FieldChanges); a field added has no old entry, one removed no
// new entry.
struct PlanChanges {
    TagFields before, after;
    std::vector<std::string> notes; // what the plan asks that is not written, and why
    bool any() const { return !before.empty() || !after.empty(); }
};

// Gives the tag object, read from the file, the plan's values where they
// differ from what it holds, as pending changes, and notes them. A file
// without a trailer gets every field (the ones not given empty).
void MatchTrailer(const ApplyPlan::V1& plan, ID3Tag& tag, bool hasTrailer, PlanChanges& changes);

// The same for the ID3v2 tag, compared with the frames as the file holds
// them (the tag object's listing): frames that the plan writes in full and
// the file has but the plan lacks are removed; comments are matched by
// description and language, pictures edited by position and removed where
// the plan has no entry.
void MatchID3v2(const ApplyPlan::V2& plan, ID3Tag& tag, PlanChanges& changes);

} // namespace kestrel::tool
