/*
 * Reads, edits and writes the APE tag among the blocks at the end of a file. Reading finds the
 * block, parses it and records its offset and the identity of the file; Find, Set and Remove then
 * work on the items in memory alone. WriteAPETag checks the items first, then replaces, adds or
 * removes the block inside one EditTrailing call, passing the recorded identity along as a
 * condition. The editing methods throw on bad input, while the file functions report through a
 * number, where 1 stands for no usable tag.
 */
#include <kestrel/APETag.h>
#include <kestrel/Error.h>
#include <kestrel/TagExtents.h>

#include <algorithm>
#include <limits>

#include "core/Latin1.h"
#include "io/PosixFile.h"
#include "io/WriteConditions.h"
#include "io/WriteTail.h"
#include "io/modID3.h"
#include "trailing/APEFooter.h"
#include "trailing/APEItems.h"
#include "trailing/APETagFile.h"
#include "trailing/TrailingFile.h"

namespace kestrel {

namespace {

using trailing::Block;
using trailing::BlockKind;

// Called by Set and Remove before they touch an existing item, so the refusal leaves the tag as it
// was.
void RefuseReadOnly(const APEItem& item)
{
    if (item.readOnly)
        throw Error(kInvalidArgument, "The APEv2 item " + item.key + " is read-only");
}

// Every item can be written as it stands: a key APEv2 allows and sizes
// that its 32-bit fields hold.
void CheckWritable(const std::vector<APEItem>& items)
{
    // Starts at the footer's 32 bytes because the tag's size field counts items and footer. The
    // sum has 64 bits so that it can pass the 32-bit limit and be noticed.
    std::uint64_t total = trailing::kAPEFooterSize;
    for (const APEItem& item : items) {
        if (!trailing::IsAllowedAPEKey(item.key))
            throw Error(kInvalidArgument, "\"" + item.key + "\" is no APEv2 key");
        // The type has two bits in the item's flags; a larger value cast into the enum would lose
        // its upper bits when rendered.
        if (static_cast<std::uint8_t>(item.type) > static_cast<std::uint8_t>(APEItem::Type::Reserved))
            throw Error(kInvalidArgument, "The APEv2 item " + item.key + " has no type");
        total += 8 + item.key.size() + 1 + item.value.size();
        if (total > std::numeric_limits<std::uint32_t>::max())
            throw Error(kInvalidArgument, "The APEv2 tag would be larger than 4 GiB");
    }
}

// A tag within the first ten bytes of a file (one that is little more than
// the tag) must not make them read as another ID3v2 header: what lies above
// the header is where the blocks at the end are looked for.
bool ChangesTheStart(const PosixFile& file, std::int64_t offset, const ByteString& bytes)
{
    if (offset >= static_cast<std::int64_t>(kID3v2HeaderSize))
        return false;
    std::uint8_t before[kID3v2HeaderSize] = {}, after[kID3v2HeaderSize] = {};
    const std::size_t held = file.readAt(0, before, sizeof before);
    std::copy(before, before + offset, after);
    // Only the part that falls within the first ten bytes matters: at offset 4 at most 6 bytes of
    // the tag are placed. For a removal `bytes` is empty, so just the 4 bytes before the tag are
    // left to judge.
    const std::size_t placed = std::min(bytes.size(), sizeof after - static_cast<std::size_t>(offset));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(placed), after + offset);
    const std::size_t count = static_cast<std::size_t>(offset) + placed;
    return modID3::ID3v2TagSizeOfHeader(before, held) != modID3::ID3v2TagSizeOfHeader(after, count);
}

modID3::WriteConditions ConditionsOf(const APETag::Source& source)
{
    modID3::WriteConditions conditions;
    // Inode 0 marks a tag that was not read from a file, such as one built by the caller; it sets
    // no condition on which file is written.
    if (source.inode != 0)
        conditions.read = modID3::ReadFile{source.device, source.inode, source.owner, source.group, source.mode};
    return conditions;
}

} // namespace

std::vector<std::string> APEItem::Values() const
{
    std::vector<std::string> values;
    // Other types are not text, so they give no values at all, whereas an empty text item gives
    // one empty string.
    if (type != Type::Text && type != Type::ExternalLink)
        return values;
    auto from = value.begin();
    for (;;) {
        const auto nul = std::find(from, value.end(), 0);
        // Each value is repaired by itself: a byte that starts no valid UTF-8 sequence is taken as
        // ISO-8859-1, so a lone 0xE9 becomes 0xC3 0xA9.
        values.push_back(latin1::RepairUtf8(std::string(from, nul)));
        if (nul == value.end())
            break;
        from = nul + 1;
    }
    return values;
}

std::string APEItem::Text() const
{
    std::string text;
    // The separator is left out while the text is still empty, so leading empty values vanish: ""
    // and "a" give "a", but "a" and "" give "a; ".
    for (const std::string& v : Values())
        text += (text.empty() ? "" : "; ") + v;
    return text;
}

// Gives the first item whose key matches without regard to case, or null. The pointer goes into
// `items`, so do not keep it across a Set or Remove.
const APEItem* APETag::Find(const std::string& key) const
{
    const auto it =
        std::find_if(items.begin(), items.end(), [&key](const APEItem& i) { return trailing::SameAPEKey(i.key, key); });
    return it == items.end() ? nullptr : &*it;
}

void APETag::Set(const std::string& key, const std::vector<std::string>& values)
{
    if (!trailing::IsAllowedAPEKey(key))
        throw Error(kInvalidArgument, "\"" + key + "\" is no APEv2 key");
    if (values.empty())
        throw Error(kInvalidArgument, "An APEv2 text item holds at least one value");
    // The new value is built and checked in full before an item is changed, so an exception leaves
    // the tag as it was.
    ByteString bytes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            bytes.push_back(0);
        const std::string utf8 = latin1::RepairUtf8(values[i]);
        // NUL separates the values of an item, so a value containing one would be read back as
        // two.
        if (utf8.find('\0') != std::string::npos)
            throw Error(kInvalidArgument, "An APEv2 value holds no NUL");
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    }
    const auto it =
        std::find_if(items.begin(), items.end(), [&key](const APEItem& i) { return trailing::SameAPEKey(i.key, key); });
    if (it != items.end()) {
        RefuseReadOnly(*it);
        // An existing item keeps its place and the spelling of its key, but becomes text whatever
        // it was before.
        it->type = APEItem::Type::Text;
        it->value = std::move(bytes);
        return;
    }
    items.push_back({key, APEItem::Type::Text, false, std::move(bytes)});
}

bool APETag::Remove(const std::string& key)
{
    const APEItem* item = Find(key);
    if (!item)
        return false;
    RefuseReadOnly(*item);
    // Turns the pointer from Find back into an index. Only this first match goes; a later item
    // with an equal key stays.
    items.erase(items.begin() + (item - items.data()));
    return true;
}

namespace trailing {

// `found` with no result means that a tag is there but malformed; without `found` there is none.
std::optional<APETag> APETagIn(const TrailingRead& read, bool& found)
{
    const Block* block = FindBlock(read.blocks, BlockKind::APEv2);
    found = block != nullptr;
    if (!block)
        return std::nullopt;
    std::optional<APETag> tag = ParseAPETag(read.bytesOf(*block));
    if (tag) {
        // ParseAPETag sees only the bytes of the block, so its place and the file it came from are
        // added here. WriteAPETag later takes its conditions from this source.
        tag->offset = block->offset;
        const modID3::ReadFile source = modID3::ReadFile::Of(read.status);
        tag->source = {source.device, source.inode, source.owner, source.group, source.mode};
    }
    return tag;
}

std::int32_t ReadAPETag(const std::string& FileName, APETag& out, bool& found)
{
    out = APETag{};
    found = false;
    return Trapped([&] {
        const TrailingRead read(FileName);
        std::optional<APETag> tag = APETagIn(read, found);
        if (!tag) {
            if (const Block* block = FindBlock(read.blocks, BlockKind::APEv2)) {
                // A malformed tag still reports where it lies and how long it is, though it has no
                // items.
                out.offset = block->offset;
                out.size = block->length;
            }
            return 1;
        }
        out = std::move(*tag);
        return 0;
    });
}

namespace {

// `source`: a file name or an open file.
template <class Source>
std::int32_t ReadBlocks(const Source& source, std::optional<APETag>& ape, bool& apeFound,
                        std::optional<Lyrics3>& lyrics3, std::optional<AppendedID3v2Tag>& appended)
{
    apeFound = false;
    return Trapped([&] {
        // A single read of the file serves all three lookups, so their results describe the same
        // state of it.
        const TrailingRead read(source);
        ape = APETagIn(read, apeFound);
        lyrics3 = Lyrics3In(read);
        appended = AppendedTagIn(read);
        return 0;
    });
}

} // namespace

std::int32_t ReadTrailingTags(const std::string& FileName, std::optional<APETag>& ape, bool& apeFound,
                              std::optional<Lyrics3>& lyrics3, std::optional<AppendedID3v2Tag>& appended)
{
    return ReadBlocks(FileName, ape, apeFound, lyrics3, appended);
}

std::int32_t ReadTrailingTags(const PosixFile& file, std::optional<APETag>& ape, bool& apeFound,
                              std::optional<Lyrics3>& lyrics3, std::optional<AppendedID3v2Tag>& appended)
{
    return ReadBlocks(file, ape, apeFound, lyrics3, appended);
}

} // namespace trailing

std::int32_t ReadAPETag(const std::string& FileName, APETag& out)
{
    // Callers of this form do not get `found`: the result is 1 for a missing and for a malformed
    // tag, and only the latter fills in offset and size.
    bool found = false;
    return trailing::ReadAPETag(FileName, out, found);
}

std::int32_t WriteAPETag(const std::string& FileName, const APETag& tag)
{
    try {
        // Done before the file is opened for editing, so a tag that cannot be written never gets
        // as far as the file.
        CheckWritable(tag.items);
    } catch (const Error& e) {
        return e.number();
    }
    return trailing::EditTrailing(
        FileName,
        [&tag](const modID3::LockedFile& locked, const std::vector<Block>& blocks) {
            // A tag without items is written as no bytes at all, which removes a present block
            // instead of leaving an empty tag.
            const ByteString bytes = tag.items.empty() ? ByteString{} : trailing::RenderAPETag(tag.items, tag.readOnly);
            const Block* present = trailing::FindBlock(blocks, BlockKind::APEv2);
            // A present tag that does not parse is not overwritten; the result is 1 and
            // RemoveAPETag has to take it out first.
            if (present && !trailing::ParseAPETag(trailing::BlockBytes(locked.file(), *present)))
                return 1;
            const std::int64_t offset = present ? present->offset : trailing::NewBlockOffset(blocks, locked.length());
            // With no block present and no items there is nothing to do, and the result is still
            // 0.
            if (present || !bytes.empty()) {
                if (ChangesTheStart(locked.file(), offset, bytes))
                    throw Error(kInvalidArgument,
                                "The APEv2 tag would change what the first bytes of the file declare");
                modID3::WriteTail(locked, offset, present ? present->length : 0, bytes);
            }
            return 0;
        },
        ConditionsOf(tag.source));
}

std::int32_t RemoveAPETag(const std::string& FileName)
{
    // Selects by kind alone and does not parse, so it also applies to a malformed tag that
    // WriteAPETag turns down.
    return trailing::RemoveBlock(FileName, [](const Block& b) { return b.kind == BlockKind::APEv2; });
}

} // namespace kestrel
