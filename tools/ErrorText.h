#pragma once

#include <cstdint>
#include <string>

namespace kestrel::tool {

// A short text for a result code that is an error number.
std::string ErrorMessage(std::int32_t number);

// The line that reports a failed file on standard error:
// "kestrel: FILE: error N: message". Without a message the number's own
// text is used; number 0 leaves the number out.
std::string FileErrorLine(const std::string& file, std::int32_t number, const std::string& message = {});

} // namespace kestrel::tool
