#pragma once

#include <kestrel/FileSnapshot.h>

#include <string>

namespace kestrel::tool {

struct FileOutcome;

// The report of `show --json`: one JSON object on one line, for scripts.
// An absent section (no trailer, no ID3v2 tag, no audio frame) is null.
std::string JsonReport(const FileSnapshot& tags);

// The line for a file that could not be read: {"file": ..., "error":
// {"number": ..., "message": ...}}, with path_bytes as in JsonReport.
std::string JsonErrorReport(const std::string& file, std::int32_t number, const std::string& message);

// The line of a writing command's --json for one file: {"file": ...,
// "status": "changed" | "unchanged" | "would change" | "failed",
// "changes": [{"field": ..., "old": ..., "new": ...}], "notes": [...]}, and
// for a failed file "error": {"number": ..., "message": ...}. Values are
// the texts of the dry run's lines (a text in double quotes, a list as
// "A" / "B"), null where the field is absent; path_bytes as in JsonReport.
std::string JsonWriteReport(const std::string& file, const FileOutcome& outcome, bool dryRun);

} // namespace kestrel::tool
