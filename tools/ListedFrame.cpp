#include "ListedFrame.h"

#include "FrameTitle.h"

#include <kestrel/FramesV2.h>

#include <algorithm>

namespace kestrel::tool {

std::string CatalogueName(const FileSnapshot::Frame& frame)
{
    return frame.name.empty() ? frame.frame->ID() : frame.name;
}

const char* ListedTitle(const FileSnapshot::Frame& frame)
{
    return FrameTitle(CatalogueName(frame));
}

bool HasField(const FileSnapshot::Frame& frame, FileSnapshot::Field field)
{
    return std::find(frame.fields.begin(), frame.fields.end(), field) != frame.fields.end();
}

std::string Identifier(const FrameV2& frame)
{
    const ByteString data = frame.Data();
    if (!std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
        return {};
    return std::string(data.begin(), data.end());
}

} // namespace kestrel::tool
