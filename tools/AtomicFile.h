#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace kestrel::tool {

// Writes the bytes into a new file in the folder of `name` and renames it
// over `name`, so that the file is either as it was or complete. Returns 0,
// or an error number with `message` telling what failed; no temporary file
// stays behind.
std::int32_t WriteFileAtomically(const std::string& name, const ByteString& bytes, std::string& message);

} // namespace kestrel::tool
