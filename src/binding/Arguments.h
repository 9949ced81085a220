#pragma once

#include <kestrel/Automation.h>

#include <vector>

namespace kestrel::automation {

// Makes `args` fit the member's parameters: omitted optional ones take
// their default, each is converted to its parameter's type. Error 450 for
// too many arguments, 449 for a missing required one, 13 or 6 (naming the
// parameter) for one that does not convert.
void PrepareArguments(const ClassInfo& cls, const MemberInfo& member, std::vector<Variant>& args);

} // namespace kestrel::automation
