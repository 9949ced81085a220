#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// Runs `write` on a file in a child process, killed once the record of a
// write beside the file (".kestrel-redo-INODE") is there and
// `delayMicroseconds` more have passed, or when it ends first. True when
// the kill left the record (the write was cut short or not yet cleaned up).
bool KillOnceRecorded(const std::string& file, const std::function<void()>& write, int delayMicroseconds);

// The same for WriteTag of `newTag` in place of the first oldTagSize bytes
// of a file that has other hard links (so its new content is copied back
// into it).
bool KillDuringCopyBack(const std::string& file, std::int64_t oldTagSize, const Bytes& newTag, int delayMicroseconds);

} // namespace kestrel::test
