// Any bytes as an MP3 file through the readers of the blocks at its end
// (APEv2 and Lyrics3) and through an APEv2 edit. None may crash, hang or
// read out of bounds. A tag read is rendered and parsed back to the same
// items; an edit of a tag that reads adds its item and keeps the others;
// an edit of a malformed tag leaves the file as it was.
#include <kestrel/APETag.h>
#include <kestrel/Lyrics3.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WriteInput.h"
#include "trailing/APEItems.h"
#include "trailing/Lyrics3Block.h"

namespace {

std::vector<std::uint8_t> Content(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameItems(const std::vector<kestrel::APEItem>& a, const std::vector<kestrel::APEItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].type != b[i].type || a[i].readOnly != b[i].readOnly ||
            a[i].value != b[i].value)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parsers alone, on the bytes as one block.
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto tag = kestrel::trailing::ParseAPETag(bytes)) {
        const kestrel::ByteString rendered = kestrel::trailing::RenderAPETag(tag->items);
        const auto again = kestrel::trailing::ParseAPETag(rendered);
        if (!again || !SameItems(again->items, tag->items))
            std::abort();
    }
    (void)kestrel::trailing::ParseLyrics3v2(bytes);
    (void)kestrel::trailing::ParseLyrics3v1(bytes);

    const std::string& name = InputFile();
    if (!WriteInput(name, data, size))
        return 0;
    kestrel::Lyrics3 lyrics;
    const std::int32_t l = kestrel::ReadLyrics3(name, lyrics);
    if ((l != 0 && l != 1) || lyrics.offset < 0 || lyrics.offset + lyrics.size > static_cast<std::int64_t>(size))
        std::abort();

    kestrel::APETag tag;
    const std::int32_t r = kestrel::ReadAPETag(name, tag);
    if ((r != 0 && r != 1) || tag.offset < 0 || tag.offset + tag.size > static_cast<std::int64_t>(size))
        std::abort();
    if (r == 1 && tag.size == 0)
        return 0; // no tag: a new one would only be appended
    std::vector<kestrel::APEItem> before = tag.items;
    // Items that the file holds but APEv2 forbids in a write ("ID3" as a key) refuse the edit.
    bool writable = true;
    for (const kestrel::APEItem& item : tag.items)
        writable = writable && kestrel::trailing::IsAllowedAPEKey(item.key);
    try {
        tag.Set("Fuzzed Key", {"value"});
    } catch (const std::exception&) {
        return 0; // a read-only item of that key
    }
    const std::int32_t w = kestrel::WriteAPETag(name, tag);
    if (r == 1 || !writable) {
        if (w != (r == 1 ? 1 : 5) || Content(name) != std::vector<std::uint8_t>(data, data + size))
            std::abort();
        return 0;
    }
    // 5: a tag in the first bytes that would change the header they make.
    if (w == 5 && tag.offset < 10 && Content(name) == std::vector<std::uint8_t>(data, data + size))
        return 0;
    kestrel::APETag written;
    if (w != 0 || kestrel::ReadAPETag(name, written) != 0 || !SameItems(written.items, tag.items))
        std::abort();
    return 0;
}
