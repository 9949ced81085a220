#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// What the tag object holds, pending changes included, as named fields
// with the texts that show them ("TIT2" -> "\"Song\""), in tag order: the
// before and after of an edit that a dry run reports.
using TagFields = std::vector<std::pair<std::string, std::string>>;

TagFields ReadTagFields(ID3Tag& tag, bool trailer, bool id3v2);

// "  FIELD: OLD -> NEW" for every field that differs, one line each, with
// "(none)" for a field that is not there; empty when nothing differs.
std::string FieldChanges(const TagFields& before, const TagFields& after);

} // namespace kestrel::tool
