#pragma once

#include "ApplyPlan.h"
#include "Batch.h"
#include "WriteOptions.h"

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// Makes the file's tags what the plan says, writing only what differs
// from what the file holds (EditFile: the no-audio rule, --force, dry
// runs and times as in `set`). A file that already matches is not opened
// for writing: its bytes and times stay.
FileOutcome ApplyFile(ID3Tag& tag, const ApplyPlan& plan, const WriteOptions& options);

} // namespace kestrel::tool
