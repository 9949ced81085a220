/*
 * Parses a pattern such as "%artist%/%track:02% %title%" into parts once, then fills it in for
 * each file. The constructor rejects a bad pattern with a validation error, so Build can rely on
 * known field names and small widths. Expand and Text share Build: the first makes a path with
 * cleaned components and a list of missing fields, the second plain text.
 */
#include "NamePattern.h"

#include "SafeName.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace kestrel::tool {

namespace {

// True for empty text as well, so callers check for that themselves.
bool AllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char d) { return std::isdigit(d); });
}

// A track or disc "7/12" is its number; a year, its four digits.
std::string FieldText(const std::string& name, std::string value, int width)
{
    // The cut comes before the padding: "7/12" with width 2 becomes "7", then "07". Without a
    // slash, find gives npos and the whole value stays.
    if (name == "track" || name == "disc")
        value = value.substr(0, value.find('/'));
    if (name == "year")
        value = value.substr(0, 4);
    if (width > 0 && !value.empty() && AllDigits(value) && value.size() < static_cast<std::size_t>(width))
        value.insert(0, static_cast<std::size_t>(width) - value.size(), '0');
    return value;
}

std::string Joined(const std::vector<std::string>& names, const char* separator)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

} // namespace

const char* const NamePattern::kFields[] = {"artist", "album", "title",       "track",    "disc",
                                            "year",   "genre", "albumartist", "composer", nullptr};

NamePattern::NamePattern(const std::string& pattern, const std::vector<std::string>& extraFields, const char* option)
{
    // The - 1 leaves out the nullptr that ends kFields, from which no std::string can be made.
    std::vector<std::string> known(std::begin(kFields), std::end(kFields) - 1);
    known.insert(known.end(), extraFields.begin(), extraFields.end());
    if (pattern.empty())
        throw CLI::ValidationError(option, "the pattern is empty");
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '%') {
            // When no further % follows, min turns npos into the pattern's size, so the last
            // literal runs to the end.
            const std::size_t next = std::min(pattern.find('%', i), pattern.size());
            parts_.push_back(Part{pattern.substr(i, next - i), {}, 0, false});
            i = next;
            continue;
        }
        const std::size_t close = pattern.find('%', i + 1);
        if (close == std::string::npos)
            throw CLI::ValidationError(option, "a % is not closed: '" + pattern + "'");
        const std::string field = pattern.substr(i + 1, close - i - 1);
        Part part;
        std::string names = field;
        if (const std::size_t colon = field.find(':'); colon != std::string::npos) {
            std::string modifier = field.substr(colon + 1);
            names = field.substr(0, colon);
            if (!modifier.empty() && modifier.back() == '?') {
                part.optional = true;
                modifier.pop_back();
            }
            // "02?" gives width 2 and optional, "?" alone width 0 and optional. A bare colon
            // fails, and the limit of two digits keeps stoi in range.
            if ((modifier.empty() && !part.optional) || modifier.size() > 2 || !AllDigits(modifier))
                throw CLI::ValidationError(option, "expected %NAME:0W%, %NAME:?% or %NAME:0W?%, got '%" + field + "%'");
            part.width = modifier.empty() ? 0 : std::stoi(modifier);
        }
        for (std::size_t start = 0;;) {
            const std::size_t bar = names.find('|', start);
            // For the last name bar is npos, and the huge count makes substr take the rest.
            // "albumartist|artist" gives two alternatives, tried in that order.
            const std::string name = names.substr(start, bar - start);
            if (std::find(known.begin(), known.end(), name) == known.end())
                throw CLI::ValidationError(option, "no field '" + name + "' (" + Joined(known, ", ") + ")");
            part.alternatives.push_back(name);
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        parts_.push_back(std::move(part));
        i = close + 1;
    }
}

NamePattern::Name NamePattern::Expand(const std::function<std::string(const std::string& field)>& field) const
{
    return Build(field, true);
}

std::string NamePattern::Text(const std::function<std::string(const std::string& field)>& field) const
{
    // The list of missing fields is discarded here, so an empty field simply leaves a gap in the
    // text.
    return Build(field, false).name;
}

NamePattern::Name NamePattern::Build(const std::function<std::string(const std::string& field)>& field,
                                     bool names) const
{
    Name result;
    std::string component;
    // Closes a folder at a slash of the pattern. In a name an empty component adds no folder,
    // while plain text keeps its slash.
    const auto endComponent = [&] {
        if (!names)
            result.name += component + "/";
        else if (!component.empty())
            result.name += SafeName(component) + "/";
        component.clear();
    };
    // With "%disc:?%-%track%" and no disc, the "-" is dropped and the track stands alone.
    bool dropping = false; // after an empty optional field, up to the next field or "/"
    for (const Part& part : parts_) {
        if (part.alternatives.empty()) {
            for (const char c : part.text) {
                if (c == '/') {
                    dropping = false;
                    endComponent();
                } else if (!dropping) {
                    component += c;
                }
            }
            continue;
        }
        dropping = false;
        std::string value;
        for (const std::string& name : part.alternatives) {
            // The first alternative with text wins, judged after trimming, so a track of "/12"
            // counts as empty and the next one is tried.
            value = FieldText(name, field(name), part.width);
            if (!value.empty())
                break;
        }
        if (value.empty() && part.optional)
            dropping = true;
        else if (value.empty())
            result.missing.push_back(Joined(part.alternatives, "|"));
        // A slash of the text is no folder.
        if (names)
            std::replace(value.begin(), value.end(), '/', '_');
        component += value;
    }
    // No slash closes the last component, so it is added here, without the check for emptiness
    // that folders get.
    result.name += names ? SafeName(component) : component;
    return result;
}

std::string MissingFieldsText(const std::vector<std::string>& missing)
{
    return "no " + Joined(missing, ", ");
}

} // namespace kestrel::tool
