/*
 * Reads and removes the Lyrics3 block of a file, treating both versions as one kind of thing. The
 * block is picked from the list of trailing blocks, and its kind decides which parser gets its
 * bytes.
 */
#include <kestrel/Error.h>
#include <kestrel/Lyrics3.h>

#include <algorithm>

#include "trailing/APETagFile.h"
#include "trailing/Lyrics3Block.h"
#include "trailing/TrailingFile.h"

namespace kestrel {

namespace {

using trailing::Block;
using trailing::BlockKind;

bool IsLyrics3(const Block& block)
{
    return block.kind == BlockKind::Lyrics3v2 || block.kind == BlockKind::Lyrics3v1;
}

// The list runs from the end of the file backwards, so with several blocks this is the one nearest
// the end.
const Block* Lyrics3Of(const std::vector<Block>& blocks)
{
    const auto it = std::find_if(blocks.begin(), blocks.end(), IsLyrics3);
    return it == blocks.end() ? nullptr : &*it;
}

} // namespace

// The first field with this id wins; an absent field and an empty one both give an empty string.
std::string Lyrics3::Text(const std::string& id) const
{
    const auto it = std::find_if(fields.begin(), fields.end(), [&id](const Field& f) { return f.id == id; });
    return it == fields.end() ? std::string() : it->text;
}

std::optional<Lyrics3> trailing::Lyrics3In(const TrailingRead& read)
{
    const Block* block = Lyrics3Of(read.blocks);
    if (!block)
        return std::nullopt;
    const ByteString bytes = read.bytesOf(*block);
    std::optional<Lyrics3> lyrics = block->kind == BlockKind::Lyrics3v2 ? ParseLyrics3v2(bytes) : ParseLyrics3v1(bytes);
    // The parsers see only the block's bytes, so its place in the file is filled in here.
    if (lyrics)
        lyrics->offset = block->offset;
    return lyrics;
}

std::int32_t ReadLyrics3(const std::string& FileName, Lyrics3& out)
{
    return trailing::ReadBlock(FileName, out, trailing::Lyrics3In);
}

std::int32_t RemoveLyrics3(const std::string& FileName)
{
    return trailing::RemoveBlock(FileName, IsLyrics3);
}

} // namespace kestrel
