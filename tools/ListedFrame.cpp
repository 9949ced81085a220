#include "ListedFrame.h"

#include <kestrel/FramesV2.h>

#include <algorithm>

namespace kestrel::tool {

bool ListedFrame::has(FrameField field) const
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

ListedFrame ListFrame(const FrameV2& frame)
{
    ListedFrame listed;
    const std::string id = frame.ID();
    const std::string name = Catalogue::LaterID(id);
    if (name != id)
        listed.name = name;
    listed.row = Catalogue::Find(name.empty() ? id : name);
    // Only an ID3v2.2 tag has three-character ids: its pictures give an
    // image format in place of the MIME type.
    if (frame.Parsed())
        listed.fields = Catalogue::FieldsOf(id == "PIC" ? id : name);
    listed.parsed = !listed.fields.empty();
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
