#pragma once

#include <string>

namespace kestrel::tool {

// "m:ss.hh" for milliseconds, the hundredths rounded.
std::string LengthText(double milliseconds);

} // namespace kestrel::tool
