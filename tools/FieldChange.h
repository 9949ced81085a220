#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrel::tool {

// One change that a write makes or a dry run announces: the field, as the
// text report names it ("TIT2", "TXXX \"desc\"", "name"), and its value
// before and after as that report shows it; none for a field not there.
struct FieldChange {
    std::string field;
    std::optional<std::string> old;
    std::optional<std::string> now;
};
using ChangeList = std::vector<FieldChange>;

// "  FIELD: OLD -> NEW" for each, one line each, "(none)" for an absent value.
std::string ChangeLines(const ChangeList& changes);

} // namespace kestrel::tool
