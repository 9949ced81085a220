#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "id3v2/Frame.h"
#include "id3v2/TagHeader.h"

namespace kestrel::id3v2 {

// The most frames a tag may have: frame counts cross as 16-bit numbers.
constexpr std::size_t kMaxFrames = 32767;

// A parsed tag: its header and its frames in tag order. Frames of size 0
// are dropped, as mutagen drops them: they hold nothing.
struct Tag {
    ParsedHeader parsed;
    // The bytes the frames point into; kept alive with the tag.
    std::shared_ptr<const ByteString> bytes;
    std::vector<Frame> frames;
    // Bytes after the last frame: zero padding, 0xFF padding, or junk.
    std::size_t padding = 0;
    // The walk stopped at a frame whose size runs past the tag.
    bool truncated = false;
    // The walk stopped at kMaxFrames.
    bool tooManyFrames = false;

    bool valid() const { return parsed.form == HeaderForm::Valid; }
    const TagHeader& header() const { return parsed.header; }
};

// `file` holds the start of a file, the tag header first; it may end before
// the tag does. The tag keeps `file` (or its resynchronised copy) alive.
Tag ParseTag(std::shared_ptr<const ByteString> file);

// A tag of the version (3 or 4) made of the frames in order and `padding`
// zero bytes; no extended header, no footer, no unsynchronisation. Throws
// kestrel::Error (overflow) when it would be larger than a tag can be.
ByteString RenderTag(std::uint8_t major, std::span<const std::span<const std::uint8_t>> frames,
                     std::size_t padding);

} // namespace kestrel::id3v2
