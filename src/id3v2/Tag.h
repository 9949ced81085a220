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

// A parsed tag: its header and its frames in tag order, frames of size 0
// among them (they hold nothing, and readers such as mutagen pass over them,
// but they are written back where they stand).
struct Tag {
    ParsedHeader parsed;
    // The tag's bytes with the unsynchronisation of an ID3v2.2 or 2.3 tag
    // undone, when it was: the frames point into them.
    std::shared_ptr<const ByteString> resynchronised;
    std::vector<Frame> frames;
    // Bytes after the last frame: zero padding, 0xFF padding, or junk.
    std::size_t padding = 0;
    // The walk stopped at a frame whose size runs past the tag.
    bool truncated = false;
    // The walk stopped at kMaxFrames.
    bool tooManyFrames = false;
    // How the frame sizes were read: plain in a 2.4 tag of iTunes.
    SizeForm sizeForm = SizeForm::Plain;

    bool valid() const { return parsed.form == HeaderForm::Valid; }
    const TagHeader& header() const { return parsed.header; }
};

// `file` holds the start of a file, the tag header first; it may end before
// the tag does. The frames point into `file`, which must outlive the tag.
Tag ParseTag(std::span<const std::uint8_t> file);

// True when the bytes are a tag whose header covers exactly them and whose
// frames and zero padding fill it, as a rendered tag must.
bool IsWellFormedTag(std::span<const std::uint8_t> bytes);

// The bytes that a frame is written back with: as the tag holds them, but
// for a plain size in a 2.4 tag, which becomes syncsafe (readers that
// follow the format would take the frame for another length). Empty when
// the frame needs no change; the caller then copies `frame.raw`.
ByteString RepairedFrameBytes(const Frame& frame, SizeForm form);

// A tag of the version (3 or 4) made of the frames in order and `padding`
// zero bytes; no extended header, no footer, no unsynchronisation. Throws
// kestrel::Error (overflow) when it would be larger than a tag can be.
ByteString RenderTag(std::uint8_t major, std::span<const std::span<const std::uint8_t>> frames, std::size_t padding);

} // namespace kestrel::id3v2
