#pragma once

#include <kestrel/FileSnapshot.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace kestrel::tool {

// The APEv2 and Lyrics3 sections of `show`: only for a file that has
// either (or a malformed APEv2 tag).
void TrailingSections(std::ostringstream& out, const FileSnapshot& tags);
// The same as the keys "apev2" and "lyrics3" of `show --json`.
void AddTrailingObjects(nlohmann::ordered_json& out, const FileSnapshot& tags);

} // namespace kestrel::tool
