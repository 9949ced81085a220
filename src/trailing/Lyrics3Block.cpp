/*
 * Parses the bytes of one Lyrics3 block, already cut out of the file, into version, size and
 * fields. Both parsers check the opening and closing marks before they slice what lies between.
 * Version 2 is then walked field by field and refused whole at the first bad one, while version 1
 * becomes a single field. The offset is left for the caller, as only the bytes are known here.
 */
#include "trailing/Lyrics3Block.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Latin1.h"

namespace kestrel::trailing {

namespace {

constexpr std::string_view kBegin = "LYRICSBEGIN";
constexpr std::string_view kEndV1 = "LYRICSEND";
constexpr std::size_t kV2Trailer = 6 + 9; // the size and "LYRICS200"

std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Digits only, with no sign or space; an empty view gives 0. Callers pass five or six digits, so
// the value cannot overflow.
std::optional<std::size_t> Decimal(std::string_view digits)
{
    std::size_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

// The IMG field: one picture a line (CR LF between lines), each
// "location||description||timestamp".
std::vector<Lyrics3::Image> Images(std::string_view text)
{
    std::vector<Lyrics3::Image> images;
    while (!text.empty()) {
        const std::size_t eol = text.find("\r\n");
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 2);
        if (line.empty())
            continue;
        std::string parts[3];
        // Missing parts become empty strings and whatever follows a third "||" is dropped:
        // "a.jpg||Cover" gives "a.jpg", "Cover" and "".
        for (std::string& part : parts) {
            const std::size_t bar = line.find("||");
            part = latin1::ToUtf8(std::string(line.substr(0, bar)));
            line = bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 2);
        }
        images.push_back({parts[0], parts[1], parts[2]});
    }
    return images;
}

} // namespace

std::optional<Lyrics3> ParseLyrics3v2(std::span<const std::uint8_t> block)
{
    const std::string_view text = AsText(block);
    // The length test comes first: it keeps the subtractions below from wrapping and the opening
    // mark from overlapping the trailer.
    if (text.size() < kBegin.size() + kV2Trailer || text.substr(0, kBegin.size()) != kBegin ||
        text.substr(text.size() - 9) != "LYRICS200")
        return std::nullopt;
    const auto declared = Decimal(text.substr(text.size() - kV2Trailer, 6));
    // The declared size counts the opening mark and the fields but not the 15 bytes of trailer.
    // With the one field "LYR00005Hello" it is 11 + 13 = 24, written "000024", in a block of 39
    // bytes.
    if (!declared || *declared != text.size() - kV2Trailer)
        return std::nullopt;
    Lyrics3 out;
    out.version = 2;
    out.size = static_cast<std::int64_t>(block.size());
    std::string_view fields = text.substr(kBegin.size(), text.size() - kV2Trailer - kBegin.size());
    while (!fields.empty()) {
        if (fields.size() < 8)
            return std::nullopt;
        const std::string_view id = fields.substr(0, 3);
        const auto size = Decimal(fields.substr(3, 5));
        // At least 8 bytes remain here, so the subtraction cannot wrap, and a field may not claim
        // more data than is left.
        if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) || !size ||
            *size > fields.size() - 8)
            return std::nullopt;
        const std::string_view data = fields.substr(8, *size);
        // The pictures are also kept as a plain field below; a second IMG field replaces the
        // images of the first.
        if (id == "IMG")
            out.images = Images(data);
        out.fields.push_back({std::string(id), latin1::ToUtf8(std::string(data))});
        fields = fields.substr(8 + *size);
    }
    return out;
}

// The text gets the id "LYR", so a lookup by that id works on a version 1 block too. A block of
// just the two marks, 20 bytes, gives empty lyrics.
std::optional<Lyrics3> ParseLyrics3v1(std::span<const std::uint8_t> block)
{
    const std::string_view text = AsText(block);
    if (text.size() < kBegin.size() + kEndV1.size() || text.substr(0, kBegin.size()) != kBegin ||
        text.substr(text.size() - kEndV1.size()) != kEndV1)
        return std::nullopt;
    Lyrics3 out;
    out.version = 1;
    out.size = static_cast<std::int64_t>(block.size());
    const std::string_view lyrics = text.substr(kBegin.size(), text.size() - kBegin.size() - kEndV1.size());
    out.fields.push_back({"LYR", latin1::ToUtf8(std::string(lyrics))});
    return out;
}

} // namespace kestrel::trailing
