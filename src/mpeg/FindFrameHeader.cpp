#include "mpeg/FindFrameHeader.h"

#include <algorithm>

namespace kestrel::modMP3Info {

namespace {

std::optional<FrameHeader> HeaderAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < FrameHeader::kSize || bytes[at] != 0xFF)
        return std::nullopt;
    return FrameHeader::Decode(bytes.subspan(at).first<FrameHeader::kSize>());
}

} // namespace

std::optional<FoundFrameHeader> FindFrameHeader(std::span<const std::uint8_t> bytes, std::size_t reach, bool endsStream)
{
    // Two bytes that merely look like a sync are common in junk, in a tag that
    // declares too little and in the frame data itself; a wrong one misreads
    // layer and rate. The frame that follows proves a header; free format,
    // whose length no header gives, cannot be proved and is passed over.
    const std::size_t last = std::min(reach, bytes.size());
    for (std::size_t i = 0; i < last; ++i) {
        const auto header = HeaderAt(bytes, i);
        if (!header || header->frameLength() == 0)
            continue;
        const std::size_t next = i + header->frameLength();
        if (endsStream && next == bytes.size())
            return FoundFrameHeader{i, *header, std::nullopt};
        if (!endsStream && next + FrameHeader::kSize > bytes.size())
            return std::nullopt;
        if (const auto following = HeaderAt(bytes, next); following && following->sameStream(*header))
            return FoundFrameHeader{i, *header, following};
    }
    return std::nullopt;
}

} // namespace kestrel::modMP3Info
