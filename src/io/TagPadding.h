#pragma once

#include <cstdint>

namespace kestrel::modID3 {

// The padding to render after a new ID3v2 tag whose header, extended
// header and frames take `tagSize` bytes, where the file's old tag took
// `oldRoom` bytes in all (0: the file has none) of which `oldPadding` were
// padding:
//
// - The new tag fits the old room: the padding fills the room, so the tag
//   is written in place and the audio does not move. Existing padding is
//   always kept; only when frames went and the padding would grow past
//   64 KiB (a large picture removed) is the room given back (the rule
//   below, and the file rewritten).
// - Otherwise (the tag grows, or the file had none): 1 KiB, plus what ends
//   the tag on a 4 KiB boundary, room for later edits.
//
// Never more than the 28-bit size of an ID3v2 header can declare.
std::int64_t TagPadding(std::int64_t tagSize, std::int64_t oldRoom, std::int64_t oldPadding);

} // namespace kestrel::modID3
