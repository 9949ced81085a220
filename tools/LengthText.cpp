/*
 * Rounds to whole hundredths before splitting, so 59,996 ms carries over into "1:00.00"; zero,
 * negative or NaN gives "0:00.00".
 */
#include "LengthText.h"

#include <cmath>
#include <cstdio>

namespace kestrel::tool {

std::string LengthText(double milliseconds)
{
    const long long hundredths = milliseconds > 0 ? std::llround(milliseconds / 10) : 0;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

} // namespace kestrel::tool
