#pragma once

#include <kestrel/FileSnapshot.h>

#include <string>

namespace kestrel::tool {

// The report of `show --json`: one JSON object on one line, for scripts.
// An absent section (no trailer, no ID3v2 tag, no audio frame) is null.
std::string JsonReport(const FileSnapshot& tags);

// The line for a file that could not be read: {"file": ..., "error":
// {"number": ..., "message": ...}}, with path_bytes as in JsonReport.
std::string JsonErrorReport(const std::string& file, std::int32_t number, const std::string& message);

} // namespace kestrel::tool
