#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

struct DescribedFrame;

// What the tag object holds, pending changes included, as named fields
// with the texts that show them ("TIT2" -> "\"Song\""), in tag order: the
// before and after of an edit that a dry run reports.
using TagFields = std::vector<std::pair<std::string, std::string>>;

// With `described`, the frames told apart by description or reached by
// their own id are fields one by one (see DescribedFrame): those of the
// file and those named there, which an edit may add; TXXX, WXXX and USLT
// are then no fields by catalogue name.
TagFields ReadTagFields(ID3Tag& tag, bool trailer, bool id3v2, const std::vector<DescribedFrame>* described = nullptr);

// "  FIELD: OLD -> NEW" for every field that differs, one line each, with
// "(none)" for a field that is not there; empty when nothing differs.
std::string FieldChanges(const TagFields& before, const TagFields& after);

} // namespace kestrel::tool
