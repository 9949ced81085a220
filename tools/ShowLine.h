#pragma once

#include "NamePattern.h"

#include <kestrel/FileSnapshot.h>

#include <string>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// The fields of a one-line listing beside those of rename: the length
// ("3:35"), the bit rate in kbit/s, the file's name.
extern const std::vector<std::string> kListingFields;

// The line of `show --format`: the pattern's fields of the file that the
// tag object and snapshot hold, as text escaped for the terminal.
std::string FormatLine(const NamePattern& pattern, ID3Tag& tag, const FileSnapshot& tags);

// The line of `show --short`: "FILE: 07. Artist - Title (Album, 2026)
// [3:35]", with the parts that the file has.
std::string ShortLine(ID3Tag& tag, const FileSnapshot& tags);

} // namespace kestrel::tool
