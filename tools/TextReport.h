#pragma once

#include "FileTags.h"

#include <string>

namespace kestrel::tool {

// The report of `show` for people: one block per file, indented by section.
std::string TextReport(const FileTags& tags);

} // namespace kestrel::tool
