#pragma once

#include <kestrel/APETag.h>

namespace kestrel::trailing {

// ReadAPETag, telling a malformed tag (`found` set, result 1) from none.
std::int32_t ReadAPETag(const std::string& FileName, APETag& out, bool& found);

} // namespace kestrel::trailing
