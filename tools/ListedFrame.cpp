/*
 * Turns a frame's data into a string if each byte is printable ASCII; empty data gives an empty
 * string too.
 */
#include "ListedFrame.h"

#include <kestrel/FramesV2.h>

#include <algorithm>

namespace kestrel::tool {

std::string Identifier(const FrameV2& frame)
{
    const ByteString data = frame.Data();
    if (!std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
        return {};
    return std::string(data.begin(), data.end());
}

} // namespace kestrel::tool
