#include "trailing/TrailingBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "io/PosixFile.h"
#include "io/modID3.h"
#include "trailing/APEFooter.h"
#include "trailing/ID3v2Extent.h"

namespace kestrel::trailing {

namespace {

// The bytes before a position, read in one block that holds an ID3v1
// trailer and the footer of a tag before it, so that the common file costs
// one read.
class Tail {
public:
    static constexpr std::size_t kHeld = 128 + 32;

    Tail(const PosixFile& file, std::int64_t floor, std::int64_t fileLength)
        : file_(file), floor_(floor), fileLength_(fileLength)
    {
    }

    const PosixFile& file() const { return file_; }
    std::int64_t floor() const { return floor_; }
    std::int64_t fileLength() const { return fileLength_; }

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
    std::int64_t fileLength_;
    std::array<std::uint8_t, kHeld> held_{};
    std::int64_t heldStart_ = 0;
    std::int64_t heldEnd_ = 0;
};

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view id)
{
    return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

// Each gives the length of the block of its kind that ends at `end`, if one does.
using BlockBefore = std::optional<std::int64_t> (*)(Tail& tail, std::int64_t end);

std::optional<std::int64_t> ID3v1Before(Tail& tail, std::int64_t end)
{
    if (StartsWith(tail.before(end, 128), "TAG"))
        return 128;
    return std::nullopt;
}

std::optional<std::int64_t> APEv2Before(Tail& tail, std::int64_t end)
{
    const auto footer = tail.before(end, kAPEFooterSize);
    if (footer.empty())
        return std::nullopt;
    const auto fields = ParseAPEFooter(footer.first<kAPEFooterSize>());
    if (!fields || fields->isHeader)
        return std::nullopt;
    return fields->extent();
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

// Lyrics3 v1 declares no size: "LYRICSBEGIN" lies at most 5100 bytes of
// lyrics before "LYRICSEND", and the block stands right before an ID3v1
// trailer. The last "LYRICSBEGIN" in that window opens it, as lyrics text
// holds no such word.
std::optional<std::int64_t> Lyrics3v1Before(Tail& tail, std::int64_t end)
{
    constexpr std::string_view kBegin = "LYRICSBEGIN", kEnd = "LYRICSEND";
    constexpr std::int64_t kMostLyrics = 5100;
    if (!StartsWith(tail.before(end, kEnd.size()), kEnd))
        return std::nullopt;
    if (end + 128 != tail.fileLength())
        return std::nullopt;
    const std::int64_t from =
        std::max(tail.floor(), end - static_cast<std::int64_t>(kEnd.size() + kBegin.size()) - kMostLyrics);
    std::vector<std::uint8_t> window(static_cast<std::size_t>(end - from));
    if (tail.file().readAt(from, window.data(), window.size()) != window.size())
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(window.data()), window.size() - kEnd.size());
    const std::size_t at = text.rfind(kBegin);
    if (at == std::string_view::npos)
        return std::nullopt;
    return static_cast<std::int64_t>(window.size() - at);
}

std::optional<std::int64_t> ID3v2Before(Tail& tail, std::int64_t end)
{
    const auto footer = tail.before(end, kID3v2HeaderSize);
    if (footer.empty())
        return std::nullopt;
    return ID3v2TagFromFooter(footer.first<kID3v2HeaderSize>());
}

struct Finder {
    BlockKind kind;
    BlockBefore before;
};

// The APEv2 footer is tried first: a short tag at the very end may have
// "TAG" 128 bytes before the end in the audio before it, while the last 32
// bytes of a real ID3v1 trailer (year and comment) are no "APETAGEX".
constexpr std::array<Finder, 5> kFinders = {{
    {BlockKind::APEv2, APEv2Before},         // "APETAGEX" footer
    {BlockKind::ID3v1, ID3v1Before},         // "TAG", the last 128 bytes
    {BlockKind::Lyrics3v2, Lyrics3v2Before}, // "LYRICS200", before an ID3v1 trailer
    {BlockKind::Lyrics3v1, Lyrics3v1Before}, // "LYRICSEND", right before an ID3v1 trailer
    {BlockKind::ID3v2, ID3v2Before},         // "3DI" footer of an appended ID3v2.4 tag
}};

} // namespace

std::vector<Block> FindTrailingBlocks(const PosixFile& file, std::int64_t floor, std::int64_t fileLength)
{
    std::vector<Block> blocks;
    Tail tail(file, floor, fileLength);
    std::int64_t end = fileLength;
    // Each block found moves the end down, so the scan ends.
    for (bool found = true; found && end > floor;) {
        found = false;
        for (const Finder& finder : kFinders) {
            const auto length = finder.before(tail, end);
            if (length && *length > 0 && *length <= end - floor) {
                end -= *length;
                blocks.push_back({finder.kind, end, *length});
                found = true;
                break;
            }
        }
    }
    return blocks;
}

std::vector<Block> FindTrailingBlocks(const PosixFile& file, std::int64_t fileLength)
{
    return FindTrailingBlocks(file, std::min(modID3::ID3v2TagSize(file), fileLength), fileLength);
}

const Block* FindBlock(const std::vector<Block>& blocks, BlockKind kind)
{
    const auto it = std::find_if(blocks.begin(), blocks.end(), [kind](const Block& b) { return b.kind == kind; });
    return it == blocks.end() ? nullptr : &*it;
}

} // namespace kestrel::trailing
