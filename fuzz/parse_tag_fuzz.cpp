// Parses any bytes as an ID3v2 tag down to the fields of every frame whose
// kind has a layout; a body that parses must render and parse back to the
// same fields' bytes. Nothing may crash, hang or read out of bounds.
#include <cstdint>
#include <cstdlib>

#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/FrameTable.h"
#include "id3v2/Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel;
    const id3v2::Tag tag = id3v2::ParseTag(std::span(data, size));
    for (const id3v2::Frame& frame : tag.frames) {
        const std::string id = frame.major == 2 ? std::string(id3v2::V23FrameID(frame.header.id)) : frame.header.id;
        const id3v2::FrameLayout* layout = id3v2::LayoutFor(frame.major == 2 && id == "APIC" ? "PIC" : id);
        if (!layout || !frame.readable)
            continue;
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, frame.content());
        if (!body)
            continue;
        for (const std::uint8_t major : {3, 4}) {
            const ByteString rendered = id3v2::RenderBody(*layout, *body, major);
            const std::optional<id3v2::FrameBody> again = id3v2::ParseBody(*layout, rendered);
            if (!again || id3v2::RenderBody(*layout, *again, major) != rendered)
                std::abort();
        }
    }
    return 0;
}
