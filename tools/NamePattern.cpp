/*
 * Turns a pattern such as "%artist%/%track:02% %title%" into a relative path. Expand copies
 * literal text and field values into the current component, and each slash of the pattern closes
 * that component, which SafeComponent cleans before it joins the result. The constructor runs the
 * same Expand with empty values, so a faulty pattern throws before any file is handled.
 */
#include "NamePattern.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestrel::tool {

namespace {

// What FAT, NTFS and SMB shares refuse in a name, beside control characters.
constexpr const char* kRejected = "\\:*?\"<>|";

std::string SafeComponent(std::string text)
{
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || std::strchr(kRejected, c) != nullptr)
            c = '_';
    }
    // Dots and spaces go from both ends: " AC.DC. " becomes "AC.DC", and ".." becomes empty and
    // then "_", so a tag value cannot name the parent folder.
    const std::size_t first = text.find_first_not_of(" .");
    const std::size_t last = text.find_last_not_of(" .");
    text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    if (text.size() > 250)
        text.resize(250);
    return text.empty() ? "_" : text;
}

bool Known(const std::string& field)
{
    for (const char* const* f = NamePattern::kFields; *f != nullptr; ++f) {
        if (field == *f)
            return true;
    }
    return false;
}

} // namespace

// The closing nullptr ends the loop in Known, so it must stay last.
const char* const NamePattern::kFields[] = {"artist", "album", "title",       "track",    "disc",
                                            "year",   "genre", "albumartist", "composer", nullptr};

NamePattern::NamePattern(std::string pattern) : pattern_(std::move(pattern))
{
    if (pattern_.empty())
        throw CLI::ValidationError("--pattern", "the pattern is empty");
    // Checked once, with empty fields, so that a batch never stops half way.
    Expand([](const std::string&) { return std::string(); });
}

std::string NamePattern::Expand(const std::function<std::string(const std::string& field)>& field) const
{
    std::string out, component;
    for (std::size_t i = 0; i < pattern_.size(); ++i) {
        const char c = pattern_[i];
        if (c == '/') {
            // Empty components are dropped: "/a//b" gives "a/b", and a folder whose only field is
            // empty disappears.
            if (!component.empty())
                out += SafeComponent(component) + "/";
            component.clear();
            continue;
        }
        if (c != '%') {
            component += c;
            continue;
        }
        const std::size_t close = pattern_.find('%', i + 1);
        if (close == std::string::npos)
            throw CLI::ValidationError("--pattern", "a % is not closed: '" + pattern_ + "'");
        std::string name = pattern_.substr(i + 1, close - i - 1);
        int width = 0;
        if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
            const std::string digits = name.substr(colon + 1);
            // Two digits at most keep the width to 99 and std::stoi within range.
            if (digits.empty() || digits.size() > 2 ||
                !std::all_of(digits.begin(), digits.end(), [](unsigned char d) { return std::isdigit(d); }))
                throw CLI::ValidationError("--pattern", "expected %NAME:0W%, got '%" + name + "%'");
            width = std::stoi(digits);
            name = name.substr(0, colon);
        }
        // "%%" ends up here as a field with an empty name and is refused.
        if (!Known(name))
            throw CLI::ValidationError("--pattern", "no field '" + name +
                                                        "' (artist, album, title, track, disc, year, genre, "
                                                        "albumartist, composer)");
        std::string value = field(name);
        // A track or disc "7/12" is its number; a year, its four digits.
        if (name == "track" || name == "disc")
            value = value.substr(0, value.find('/'));
        if (name == "year")
            value = value.substr(0, 4);
        // Pads only values made of digits: with "%track:02%", "7/12" is cut to "7" and becomes
        // "07", while "A1" stays as it is.
        if (width > 0 && !value.empty() &&
            std::all_of(value.begin(), value.end(), [](unsigned char d) { return std::isdigit(d); }) &&
            value.size() < static_cast<std::size_t>(width))
            value.insert(0, static_cast<std::size_t>(width) - value.size(), '0');
        // Only slashes of the pattern make folders; "AC/DC" turns into "AC_DC".
        for (char& v : value) {
            if (v == '/')
                v = '_';
        }
        component += value;
        // Continues at the closing %, which the loop's own step then passes.
        i = close;
    }
    // The last component is added even when empty, so the file always has a name: a pattern ending
    // in a slash gives "_".
    return out + SafeComponent(component);
}

} // namespace kestrel::tool
