/*
 * Reads and removes an ID3v2.4 tag that stands among the blocks at the end of a file. The finder
 * locates such a block by its footer alone, so the read parses it again from its header and
 * accepts it only when both ends agree. Each frame is then reduced to its id, its size and one
 * string of text.
 */
#include <kestrel/AppendedTag.h>
#include <kestrel/Error.h>

#include "id3v2/FrameBody.h"
#include "id3v2/Tag.h"
#include "trailing/APETagFile.h"
#include "trailing/TrailingFile.h"

namespace kestrel {

namespace {

using trailing::Block;
using trailing::BlockKind;

// A frame that is unreadable, has no known layout or does not parse gives an empty string, so the
// caller still lists it by id and size.
std::string TextOf(const id3v2::Frame& frame)
{
    if (!frame.readable)
        return {};
    const id3v2::FrameLayout* layout = id3v2::LayoutFor(frame.header.id);
    if (!layout)
        return {};
    const auto body = id3v2::ParseBody(*layout, frame.content(), false);
    if (!body)
        return {};
    std::string text;
    for (const std::string& t : body->texts)
        text += (text.empty() ? "" : " / ") + t;
    // The URL, then the owner, stand in only when there is no text. Texts "a" and "b" with
    // description "x" give "x: a / b".
    if (text.empty())
        text = !body->url.empty() ? body->url : body->owner;
    if (!body->description.empty())
        text = body->description + ": " + text;
    return text;
}

} // namespace

std::optional<AppendedID3v2Tag> trailing::AppendedTagIn(const TrailingRead& read)
{
    const Block* block = FindBlock(read.blocks, BlockKind::ID3v2);
    if (!block)
        return std::nullopt;
    const ByteString bytes = read.bytesOf(*block);
    const id3v2::Tag tag = id3v2::ParseTag(bytes);
    // The header must open exactly the block that the footer closes.
    if (!tag.valid() || tag.header().major != 4 || !tag.header().hasFooter() ||
        static_cast<std::int64_t>(tag.header().completeSize()) != block->length)
        return std::nullopt;
    AppendedID3v2Tag out;
    out.version = tag.header().major;
    out.offset = block->offset;
    out.size = block->length;
    for (const id3v2::Frame& frame : tag.frames)
        out.frames.push_back({frame.header.id, static_cast<std::int32_t>(frame.header.size), TextOf(frame)});
    return out;
}

std::int32_t ReadAppendedID3v2Tag(const std::string& FileName, AppendedID3v2Tag& out)
{
    return trailing::ReadBlock(FileName, out, trailing::AppendedTagIn);
}

// Picks by kind without parsing, so a block that AppendedTagIn refuses is removed as well.
std::int32_t RemoveAppendedID3v2Tag(const std::string& FileName)
{
    return trailing::RemoveBlock(FileName, [](const Block& b) { return b.kind == BlockKind::ID3v2; });
}

} // namespace kestrel
