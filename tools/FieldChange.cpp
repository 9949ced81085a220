/*
 * Turns a list of field changes into indented text, one line for each change, in list order.
 */
#include "FieldChange.h"

namespace kestrel::tool {

std::string ChangeLines(const ChangeList& changes)
{
    std::string out;
    for (const FieldChange& change : changes)
        out +=
            "  " + change.field + ": " + change.old.value_or("(none)") + " -> " + change.now.value_or("(none)") + "\n";
    return out;
}

} // namespace kestrel::tool
