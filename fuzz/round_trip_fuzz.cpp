// A tag that parses, rendered again from its frames' bytes, parses back to
// the same frames byte for byte: what is not changed is written as it was
// (a plain frame size of a 2.4 tag made syncsafe).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "id3v2/Tag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel;
    const id3v2::Tag tag = id3v2::ParseTag(std::span(data, size));
    if (!tag.valid() || tag.frames.empty())
        return 0;
    std::vector<ByteString> repaired;
    std::vector<std::span<const std::uint8_t>> raws;
    repaired.reserve(tag.frames.size());
    for (const id3v2::Frame& frame : tag.frames) {
        repaired.push_back(id3v2::RepairedFrameBytes(frame, tag.sizeForm));
        raws.push_back(repaired.back().empty() ? frame.raw : std::span<const std::uint8_t>(repaired.back()));
    }
    const ByteString rendered = id3v2::RenderTag(tag.header().major, raws, 64);
    const id3v2::Tag again = id3v2::ParseTag(rendered);
    if (again.frames.size() != tag.frames.size())
        std::abort();
    for (std::size_t i = 0; i < tag.frames.size(); ++i) {
        const auto& a = raws[i];
        const auto& b = again.frames[i].raw;
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end()))
            std::abort();
    }
    return 0;
}
