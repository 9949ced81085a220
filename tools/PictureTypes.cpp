/*
 * Translates picture types between number, option name and report title, all from one table. The
 * index of a row is the type byte itself, so rows must keep their order and a new one can only go
 * at the end. Numbers without a row are still accepted and get a generic name.
 */
#include "PictureTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace kestrel::tool {

namespace {

// By the type byte of an attached picture frame.
constexpr std::array<std::string_view, 21> kPictureTypes = {
    "other",              // 0
    "file-icon",          // 1: 32x32 PNG
    "other-file-icon",    // 2
    "front-cover",        // 3
    "back-cover",         // 4
    "leaflet",            // 5
    "media",              // 6: the label side of a CD, say
    "lead-artist",        // 7
    "artist",             // 8
    "conductor",          // 9
    "band",               // 10
    "composer",           // 11
    "lyricist",           // 12
    "recording-location", // 13
    "during-recording",   // 14
    "during-performance", // 15
    "video-capture",      // 16
    "bright-fish",        // 17: the format's own joke, "a bright coloured fish"
    "illustration",       // 18
    "band-logo",          // 19
    "publisher-logo",     // 20
};

// Folds case and separators to the spelling of the table: "Front_Cover" and "front cover" both
// become "front-cover".
std::string Normalised(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text)
        out.push_back(c == ' ' || c == '_' ? '-' : static_cast<char>(std::tolower(c)));
    return out;
}

} // namespace

std::string PictureTypeName(std::uint8_t type)
{
    return type < kPictureTypes.size() ? std::string(kPictureTypes[type]) : "type " + std::to_string(type);
}

std::string PictureTypeTitle(std::uint8_t type)
{
    std::string title = PictureTypeName(type);
    std::replace(title.begin(), title.end(), '-', ' ');
    // The title has a first character even for an unknown type, whose name begins with "type".
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

std::optional<std::uint8_t> PictureTypeFrom(const std::string& text)
{
    // Only a text that is a number to its last character counts as one: "99" gives 99 although it
    // has no name, and "256" gives nothing. "3x" or a number too large for unsigned goes on to the
    // name search and finds no row.
    unsigned number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size())
        return number <= 255 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(number)) : std::nullopt;
    const std::string name = Normalised(text);
    const auto row = std::find(kPictureTypes.begin(), kPictureTypes.end(), name);
    if (row == kPictureTypes.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(row - kPictureTypes.begin());
}

std::string PictureTypeList()
{
    std::string list;
    for (std::size_t type = 0; type < kPictureTypes.size(); ++type) {
        const std::string number = std::to_string(type);
        // Right-aligns the numbers in three columns; the subtraction would wrap for a number of
        // four digits.
        list += std::string(3 - number.size(), ' ') + number + " " + std::string(kPictureTypes[type]) + "\n";
    }
    return list;
}

} // namespace kestrel::tool
