#pragma once

#include <cstdint>
#include <string>

namespace kestrel::tool {

// The line that reports a failed file on standard error: what happened to
// which file, the library's number, why: "kestrel: FILE: not written
// (error N): reason". Without a message the number's own text is the
// reason; number 0 leaves the number out. Names and texts are escaped for
// the terminal.
std::string FileErrorLine(const std::string& file, const char* what, std::int32_t number,
                          const std::string& message = {});

} // namespace kestrel::tool
