#pragma once

#include <cstdint>
#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// Writes `newTag` in place of the first oldTagSize bytes of a file that has
// other hard links (so its new content is copied back into it) in a child
// process, killed once the record of the copy back is beside the file and
// `delayMicroseconds` more have passed. True when the kill left the record
// (the copy was cut short or not yet cleaned up).
bool KillDuringCopyBack(const std::string& file, std::int64_t oldTagSize, const Bytes& newTag, int delayMicroseconds);

} // namespace kestrel::test
