#pragma once

#include <kestrel/Value.h>

#include <memory>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/DeferredBytes.h"
#include "id3v2/FrameHeader.h"

namespace kestrel::id3v2 {

// One frame as a tag holds it: the raw bytes that an unchanged frame is
// written back with, and its content with unsynchronisation and compression
// undone, when that can be done.
struct Frame {
    FrameHeader header;
    std::uint8_t major = 3;
    // Header and body, pointing into the tag's bytes.
    std::span<const std::uint8_t> raw;
    // The content is raw[contentOffset...] unless it had to be decoded.
    std::size_t contentOffset = 0;
    ByteString decoded;
    bool isDecoded = false;
    // False for encrypted and grouped frames and for compressed ones that do
    // not inflate: those are only ever copied.
    bool readable = true;
    // A 2.4 frame that relied on the tag-wide unsynchronisation flag: it is
    // written back with its own flag, since the new tag has none.
    bool needsOwnUnsyncFlag = false;
    // A compressed frame read to the end of its deflate stream: the inflated
    // size that its header declares wrongly.
    std::optional<std::uint32_t> wrongInflatedSize;
    // A frame whose data a read left in the file: `raw` then holds its
    // header, with the size of what was read, and the fields before the
    // data; `deferred` gives the whole content and `heldHeader` the header
    // as the file holds it.
    std::shared_ptr<const DeferredBytes> deferred;
    ByteString heldHeader;

    std::span<const std::uint8_t> content() const
    {
        if (isDecoded)
            return decoded;
        return raw.subspan(contentOffset);
    }
};

} // namespace kestrel::id3v2
