#include "ListedFrame.h"

#include "FrameTitle.h"

#include <kestrel/FramesV2.h>

#include <algorithm>

#include "id3v2/FrameLayout.h"
#include "id3v2/V22FrameIDs.h"

namespace kestrel::tool {

ListedFrame ListFrame(const FrameV2& frame)
{
    ListedFrame listed;
    const std::string id = frame.ID();
    const std::string name = id3v2::V23FormOfID(id);
    if (name != id)
        listed.name = name;
    listed.title = FrameTitle(name.empty() ? id : name);
    // Only an ID3v2.2 tag has three-character ids: its pictures give an
    // image format in place of the MIME type.
    if (frame.Parsed())
        listed.layout = id3v2::LayoutFor(id == "PIC" ? "PIC" : name);
    return listed;
}

std::string Identifier(const FrameV2& frame)
{
    const ByteString data = frame.Data();
    if (!std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
        return {};
    return std::string(data.begin(), data.end());
}

} // namespace kestrel::tool
