#pragma once

#include <cstdint>

namespace kestrel {
class PosixFile;
}

namespace kestrel::modMP3Info {

// Where the tags at the end of the file begin, that is where its audio
// ends: before an ID3v1 trailer, an APEv2 tag (with or without its header),
// a Lyrics3 block and an ID3v2 tag with a footer, in any order and number
// (trailing/TrailingBlocks.h).
// Never below audioStart; the file's length when it ends in audio.
std::int64_t TrailingTagsStart(const PosixFile& file, std::int64_t audioStart, std::int64_t fileLength);

} // namespace kestrel::modMP3Info
