#pragma once

#include "FileTags.h"

#include <string>

namespace kestrel::tool {

// The report of `show --json`: one JSON object on one line, for scripts.
// An absent section (no trailer, no ID3v2 tag, no audio frame) is null.
std::string JsonReport(const FileTags& tags);

} // namespace kestrel::tool
