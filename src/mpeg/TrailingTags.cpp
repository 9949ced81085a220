#include "mpeg/TrailingTags.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "io/PosixFile.h"
#include "mpeg/ID3v2Extent.h"

namespace kestrel::modMP3Info {

namespace {

// The bytes before a position, read in one block that holds an ID3v1
// trailer and the footer of a tag before it, so that the common file costs
// one read.
class Tail {
public:
    static constexpr std::size_t kHeld = 128 + 32;

    Tail(const PosixFile& file, std::int64_t floor) : file_(file), floor_(floor) {}

    // The n bytes that end at `end`; empty when fewer than n lie above the floor.
    std::span<const std::uint8_t> before(std::int64_t end, std::size_t n)
    {
        const auto count = static_cast<std::int64_t>(n);
        if (n > kHeld || end - floor_ < count)
            return {};
        if (end - count < heldStart_ || end > heldEnd_) {
            heldStart_ = std::max(floor_, end - static_cast<std::int64_t>(kHeld));
            const auto want = static_cast<std::size_t>(end - heldStart_);
            heldEnd_ = heldStart_ + static_cast<std::int64_t>(file_.readAt(heldStart_, held_.data(), want));
            if (heldEnd_ != end)
                return {};
        }
        return std::span<const std::uint8_t>(held_).subspan(static_cast<std::size_t>(end - count - heldStart_), n);
    }

private:
    const PosixFile& file_;
    std::int64_t floor_;
    std::array<std::uint8_t, kHeld> held_{};
    std::int64_t heldStart_ = 0;
    std::int64_t heldEnd_ = 0;
};

bool StartsWith(std::span<const std::uint8_t> bytes, const char* id)
{
    const std::size_t n = std::strlen(id);
    return bytes.size() >= n && std::memcmp(bytes.data(), id, n) == 0;
}

std::uint32_t LittleEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// Each gives the length of the tag of its kind that ends at `end`, if one does.
using TagBefore = std::optional<std::int64_t> (*)(Tail& tail, std::int64_t end);

std::optional<std::int64_t> ID3v1Before(Tail& tail, std::int64_t end)
{
    if (StartsWith(tail.before(end, 128), "TAG"))
        return 128;
    return std::nullopt;
}

// The 32-byte footer: "APETAGEX", version, size of items and footer, item
// count, flags (bit 31: a header of 32 bytes leads the tag; bit 29: these
// bytes are that header), 8 reserved bytes. APEv1 tags have no header.
std::optional<std::int64_t> APEv2Before(Tail& tail, std::int64_t end)
{
    constexpr std::uint32_t kHasHeader = 1u << 31;
    constexpr std::uint32_t kIsHeader = 1u << 29;
    const auto footer = tail.before(end, 32);
    if (!StartsWith(footer, "APETAGEX"))
        return std::nullopt;
    const std::uint32_t size = LittleEndian32(footer, 12);
    const std::uint32_t flags = LittleEndian32(footer, 20);
    if (size < 32 || (flags & kIsHeader))
        return std::nullopt;
    return std::int64_t{size} + ((flags & kHasHeader) ? 32 : 0);
}

// "LYRICSBEGIN", fields, then the size of all before it as six decimal
// digits and "LYRICS200".
std::optional<std::int64_t> Lyrics3v2Before(Tail& tail, std::int64_t end)
{
    const auto trailer = tail.before(end, 15);
    if (trailer.empty() || !StartsWith(trailer.subspan(6), "LYRICS200"))
        return std::nullopt;
    std::int64_t size = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (trailer[i] < '0' || trailer[i] > '9')
            return std::nullopt;
        size = size * 10 + (trailer[i] - '0');
    }
    const std::int64_t begin = end - 15 - size;
    if (!StartsWith(tail.before(begin + 11, 11), "LYRICSBEGIN"))
        return std::nullopt;
    return size + 15;
}

std::optional<std::int64_t> ID3v2Before(Tail& tail, std::int64_t end)
{
    const auto footer = tail.before(end, kID3v2HeaderSize);
    if (footer.empty())
        return std::nullopt;
    return ID3v2TagFromFooter(footer.first<kID3v2HeaderSize>());
}

constexpr std::array<TagBefore, 4> kTrailingTags = {
    ID3v1Before,     // "TAG", the last 128 bytes
    APEv2Before,     // "APETAGEX" footer
    Lyrics3v2Before, // "LYRICS200", before an ID3v1 trailer
    ID3v2Before,     // "3DI" footer of an appended ID3v2.4 tag
};

} // namespace

std::int64_t TrailingTagsStart(const PosixFile& file, std::int64_t audioStart, std::int64_t fileLength)
{
    Tail tail(file, audioStart);
    std::int64_t end = fileLength;
    // Each tag found moves the end down, so the scan ends.
    for (bool found = true; found && end > audioStart;) {
        found = false;
        for (const TagBefore tagBefore : kTrailingTags) {
            const auto length = tagBefore(tail, end);
            if (length && *length > 0 && *length <= end - audioStart) {
                end -= *length;
                found = true;
                break;
            }
        }
    }
    return end;
}

} // namespace kestrel::modMP3Info
