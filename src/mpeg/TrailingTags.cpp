/*
 * Reduces the tag blocks found behind the audio to one offset.
 */
#include "mpeg/TrailingTags.h"

#include "trailing/TrailingBlocks.h"

namespace kestrel::modMP3Info {

std::int64_t TrailingTagsStart(const PosixFile& file, std::int64_t audioStart, std::int64_t fileLength)
{
    const std::vector<trailing::Block> blocks = trailing::FindTrailingBlocks(file, audioStart, fileLength);
    // Blocks are listed from the file's end backwards, so the last starts earliest.
    return blocks.empty() ? fileLength : blocks.back().offset;
}

} // namespace kestrel::modMP3Info
