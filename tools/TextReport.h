#pragma once

#include <kestrel/FileSnapshot.h>

#include <string>

namespace kestrel::tool {

// The report of `show` for people: one block per file, indented by section.
std::string TextReport(const FileSnapshot& tags);

} // namespace kestrel::tool
