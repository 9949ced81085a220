// A tag that parses, rendered again from its frames' bytes, parses back to
// the same frames byte for byte: what is not changed is written as it was
// (a plain frame size of a 2.4 tag made syncsafe). The bytes after the tag
// edit the frames first, as a client's update does: they drop frames (so
// that others meet new neighbours), put a title of the length they give in
// front and choose the padding. Whatever the frames' ids, the rendered tag
// reads back as exactly the frames rendered, in the sizes of its version.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "id3v2/FrameHeader.h"
#include "id3v2/Tag.h"

namespace {

using namespace kestrel;

// The edits of the bytes after the tag: the padding in units of 64 bytes,
// the title's length (two bytes, none when 0), then a bit per frame, set for
// a frame that goes.
struct Edits {
    std::size_t padding = 64;
    std::size_t titleLength = 0;
    std::span<const std::uint8_t> dropped;

    explicit Edits(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() < 3)
            return;
        padding = std::size_t{bytes[0]} * 64;
        titleLength = std::size_t{bytes[1]} << 8 | bytes[2];
        dropped = bytes.subspan(3);
    }

    bool drops(std::size_t frame) const
    {
        return frame / 8 < dropped.size() && (dropped[frame / 8] >> (frame % 8) & 1);
    }
};

// A text frame of `length` ISO-8859-1 characters.
ByteString TitleFrame(std::uint8_t major, std::size_t length)
{
    const std::optional<ByteString> header = id3v2::RenderFrameHeader(
        id3v2::FrameHeader{major == 2 ? "TT2" : "TIT2", static_cast<std::uint32_t>(length + 1), 0}, major);
    ByteString frame = *header;
    frame.push_back(0);
    frame.resize(frame.size() + length, 'T');
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const id3v2::Tag tag = id3v2::ParseTag(input);
    if (!tag.valid() || tag.frames.empty())
        return 0;
    const std::size_t tagSize = tag.header().completeSize();
    const Edits edits(tagSize < size ? input.subspan(tagSize) : std::span<const std::uint8_t>());
    const std::uint8_t major = tag.header().major;

    std::deque<ByteString> made;
    std::vector<std::span<const std::uint8_t>> raws;
    if (edits.titleLength > 0)
        raws.push_back(made.emplace_back(TitleFrame(major, edits.titleLength)));
    for (std::size_t i = 0; i < tag.frames.size(); ++i) {
        if (edits.drops(i))
            continue;
        const id3v2::Frame& frame = tag.frames[i];
        ByteString repaired = id3v2::RepairedFrameBytes(frame, tag.sizeForm);
        raws.push_back(repaired.empty() ? frame.raw
                                        : std::span<const std::uint8_t>(made.emplace_back(std::move(repaired))));
    }
    if (raws.empty() || raws.size() > id3v2::kMaxFrames)
        return 0;
    const ByteString rendered = id3v2::RenderTag(major, raws, edits.padding);
    const id3v2::Tag again = id3v2::ParseTag(rendered);
    if (again.frames.size() != raws.size() || again.padding != edits.padding || again.truncated ||
        again.sizeForm != id3v2::SizeFormOf(major) || !id3v2::IsWellFormedTag(rendered))
        std::abort();
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const auto& a = raws[i];
        const auto& b = again.frames[i].raw;
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end()))
            std::abort();
    }
    return 0;
}
