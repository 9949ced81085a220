#pragma once

#include "ApplyPlan.h"

#include <istream>
#include <string>
#include <vector>

namespace kestrel::tool {

// The plans of the JSON lines that `show --json` printed, one a file, in
// the order the files first appear. A file on several lines takes its last
// one, so that edits appended to a listing win. Blank lines and error
// lines are passed over; a line that cannot be applied (no JSON, no file
// name, a value of the wrong type) gives one entry of `errors`: "SOURCE:LINE:
// reason".
std::vector<ApplyPlan> ReadPlans(std::istream& in, const std::string& source, std::vector<std::string>& errors);

} // namespace kestrel::tool
