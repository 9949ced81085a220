#pragma once

#include <kestrel/FileSnapshot.h>

#include <nlohmann/json.hpp>

#include <sstream>

namespace kestrel::tool {

// The sections of `show` for the blocks at the end of the file: an
// appended ID3v2 tag, the APEv2 tag (also a malformed one), the Lyrics3
// block; only for a file that has them.
void TrailingSections(std::ostringstream& out, const FileSnapshot& tags);
// The same as the keys "id3v2_appended", "apev2" and "lyrics3" of `show --json`.
void AddTrailingObjects(nlohmann::ordered_json& out, const FileSnapshot& tags);

} // namespace kestrel::tool
