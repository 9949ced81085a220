#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace kestrel::tool {

// Writes the bytes into `name` as cp writes its destination: opened (a
// symbolic link followed, a device or FIFO written as it is, never
// replaced), truncated and written, so that the file keeps its owner and
// mode and `-o /dev/stdout` works. An existing regular file is written over
// only with `overwrite`; a new one gets mode 0666 less the umask. Opened
// without blocking: a FIFO that nobody reads fails rather than hangs.
// Returns 0, or an error number with `message` telling why.
std::int32_t WriteOutputFile(const std::string& name, const ByteString& bytes, bool overwrite, std::string& message);

// What WriteOutputFile would answer for `name`, found without creating,
// opening or truncating anything: the refusal of a file that is there,
// a missing folder, the permissions of the file or its folder.
std::int32_t CheckOutputFile(const std::string& name, bool overwrite, std::string& message);

} // namespace kestrel::tool
