#pragma once

#include <string>
#include <sys/stat.h>

namespace kestrel::tool {

// Gives the file the access and modification times of `before` (its status
// before a write), where the name still leads to a file of that owner
// (links as the library follows them). Throws kestrel::Error.
void KeepTimes(const std::string& file, const struct stat& before);

// True when the two statuses have other modification times.
bool TimesMoved(const struct stat& before, const struct stat& after);

} // namespace kestrel::tool
