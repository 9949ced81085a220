/*
 * Turns the bytes of a whole APE tag into an APETag and a list of items back into bytes. Parsing
 * starts from the footer at the end, compares the header with it if one is announced, then walks
 * the items by shrinking a span from the front. One inconsistency rejects the whole tag, so no
 * partial item list comes out. Rendering writes an APEv2 tag with both header and footer, and
 * leaves it to the caller to check keys and sizes first.
 */
#include "trailing/APEItems.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "trailing/APEFooter.h"

namespace kestrel::trailing {

namespace {

// Bit 0 of an item's flags, and of the footer's for the whole tag.
constexpr std::uint32_t kReadOnly = 1;
constexpr int kTypeShift = 1;
// Bits 1 and 2, the value 6: flags of 4 give type (4 & 6) >> 1 = 2.
constexpr std::uint32_t kTypeMask = 3u << kTypeShift;
// Value size, flags, a key of two characters and its NUL.
constexpr std::size_t kSmallestItem = 4 + 4 + 2 + 1;
constexpr std::size_t kLongestKey = 255;

bool IsKeyCharacter(std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

} // namespace

bool SameAPEKey(std::string_view a, std::string_view b)
{
    // The characters are taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool IsAllowedAPEKey(std::string_view key)
{
    constexpr std::array<std::string_view, 4> kForbidden = {"ID3", "TAG", "OggS", "MP+"};
    if (key.size() < 2 || key.size() > kLongestKey)
        return false;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return IsKeyCharacter(static_cast<std::uint8_t>(c)); }))
        return false;
    // The comparison ignores case, so "tag" is refused like "TAG".
    return std::none_of(kForbidden.begin(), kForbidden.end(), [key](std::string_view f) { return SameAPEKey(f, key); });
}

std::optional<APETag> ParseAPETag(std::span<const std::uint8_t> block)
{
    if (block.size() < kAPEFooterSize)
        return std::nullopt;
    const auto footer = ParseAPEFooter(block.last<kAPEFooterSize>());
    // The block must be exactly the tag: a footer size of 100 with a header needs a block of 132
    // bytes.
    if (!footer || footer->isHeader || footer->extent() != static_cast<std::int64_t>(block.size()))
        return std::nullopt;
    APETag tag;
    tag.version = static_cast<std::int32_t>(footer->version);
    tag.header = footer->hasHeader();
    tag.size = static_cast<std::int64_t>(block.size());
    tag.readOnly = tag.version >= 2000 && (footer->flags & kReadOnly) != 0;
    if (tag.header) {
        const auto header = ParseAPEFooter(block.first<kAPEFooterSize>());
        if (!header || !header->isHeader || header->size != footer->size || header->itemCount != footer->itemCount)
            return std::nullopt;
    }
    // For that block of 132 bytes the items are the 100 - 32 = 68 bytes from position 32.
    std::span<const std::uint8_t> items = block.subspan(tag.header ? kAPEFooterSize : 0, footer->size - kAPEFooterSize);
    // Bounds the declared count before memory is reserved for it: 68 bytes hold at most 68 / 11 =
    // 6 items.
    if (footer->itemCount > items.size() / kSmallestItem)
        return std::nullopt;
    tag.items.reserve(footer->itemCount);
    for (std::uint32_t i = 0; i < footer->itemCount; ++i) {
        if (items.size() < kSmallestItem)
            return std::nullopt;
        const std::uint32_t valueSize = LittleEndian32(items, 0);
        const std::uint32_t flags = LittleEndian32(items, 4);
        items = items.subspan(8);
        // The search covers at most 256 bytes, the longest key and its NUL. If no NUL is found,
        // the length comes out as 256 or as all the bytes left, and the check below rejects both.
        const auto nul = std::find(items.begin(), items.begin() + std::min(items.size(), kLongestKey + 1), 0);
        const auto keyLength = static_cast<std::size_t>(nul - items.begin());
        if (keyLength < 2 || keyLength > kLongestKey || keyLength == items.size() ||
            !std::all_of(items.begin(), nul, IsKeyCharacter))
            return std::nullopt;
        APEItem item;
        item.key.assign(items.begin(), nul);
        items = items.subspan(keyLength + 1);
        // Checked before the value is copied, as the size comes from the file and may exceed what
        // is left.
        if (valueSize > items.size())
            return std::nullopt;
        // APEv1 has no item flags: every value is text.
        if (tag.version >= 2000) {
            item.readOnly = (flags & kReadOnly) != 0;
            item.type = static_cast<APEItem::Type>((flags & kTypeMask) >> kTypeShift);
        }
        item.value.assign(items.begin(), items.begin() + valueSize);
        items = items.subspan(valueSize);
        tag.items.push_back(std::move(item));
    }
    return tag;
}

ByteString RenderAPETag(const std::vector<APEItem>& items, bool readOnly)
{
    ByteString body;
    for (const APEItem& item : items) {
        AppendLittleEndian32(body, static_cast<std::uint32_t>(item.value.size()));
        AppendLittleEndian32(body, (item.readOnly ? kReadOnly : 0) |
                                       (static_cast<std::uint32_t>(item.type) << kTypeShift & kTypeMask));
        body.insert(body.end(), item.key.begin(), item.key.end());
        body.push_back(0);
        body.insert(body.end(), item.value.begin(), item.value.end());
    }
    APEFooter footer;
    // Counts items and footer but not the header. The single item "Title" = "Blue" takes 8 + 5 + 1
    // + 4 = 18 bytes, so the size is 50 and the whole tag 82 bytes. The cast needs a total within
    // 32 bits, which CheckWritable establishes for WriteAPETag.
    footer.size = static_cast<std::uint32_t>(body.size() + kAPEFooterSize);
    footer.itemCount = static_cast<std::uint32_t>(items.size());
    footer.flags = APEFooter::kHasHeader | (readOnly ? kReadOnly : 0);
    ByteString out;
    out.reserve(body.size() + 2 * kAPEFooterSize);
    // Header and footer come from the same struct and differ only in this flag, so their sizes and
    // counts agree as ParseAPETag demands.
    footer.isHeader = true;
    RenderAPEFooter(footer, out);
    out.insert(out.end(), body.begin(), body.end());
    footer.isHeader = false;
    RenderAPEFooter(footer, out);
    return out;
}

} // namespace kestrel::trailing
