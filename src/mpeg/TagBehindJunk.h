#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::modMP3Info {

// Some files hold bytes that are neither a tag nor audio before their ID3v2
// tag (the start of another file, a broken download, a tagger's slip):
// readers that look for a tag at the start do not see it, and its frames,
// a cover above all, hide the audio after it from a search of the window.
struct TagBehindJunk {
    std::int64_t offset = 0; // of its header in the bytes searched, never 0
    std::int64_t size = 0;   // of the whole tag, header and footer included
};

// The first header of an ID3v2.2, 2.3 or 2.4 tag with a syncsafe size that
// lies after the first byte of `bytes` (junk before it) and whose tag ends
// within `room` bytes of the start of `bytes`; nothing when there is none.
std::optional<TagBehindJunk> FindTagBehindJunk(std::span<const std::uint8_t> bytes, std::int64_t room);

} // namespace kestrel::modMP3Info
