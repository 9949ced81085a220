/*
 * Turns a name pattern into a regular expression once, then reads field values out of file paths
 * with it. The constructor walks the parts in order and leaves three things that belong together:
 * the expression, the field of each capture and the number of slashes. Fields cuts a path down to
 * as many folders as there are slashes, matches that as a whole and pairs captures with fields by
 * index.
 */
#include "NameReading.h"

#include "Regex.h"
#include "ShownText.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>

namespace kestrel::tool {

namespace {

// A literal of the pattern, every character matched as itself.
std::string Literal(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Each form holds exactly one capturing group, as the constructor adds one entry to fields_ for
// it. The last form takes no slash, so a value cannot reach into the next folder.
std::string Capture(const std::string& field)
{
    if (field == "track" || field == "disc")
        return "([0-9]+)";
    if (field == "year")
        return "([0-9]{4})";
    return "([^/]+?)";
}

std::string WithoutLeadingZeros(const std::string& number)
{
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string::npos ? "0" : number.substr(first);
}

} // namespace

NameReading::NameReading(const NamePattern& pattern, const char* option)
{
    std::string expression;
    bool optionalOpen = false; // an optional field's group waits for its text up to a field or slash
    for (const NamePattern::Part& part : pattern.parts()) {
        if (part.alternatives.empty()) {
            folders_ += static_cast<std::size_t>(std::count(part.text.begin(), part.text.end(), '/'));
            if (optionalOpen) {
                const std::size_t slash = part.text.find('/');
                // "%disc:?%-%track%" becomes "(?:([0-9]+)-)?([0-9]+)". The group closes before a
                // slash, so the folder stays required where the field is absent.
                expression += Literal(part.text.substr(0, slash)) + ")?";
                if (slash != std::string::npos)
                    expression += Literal(part.text.substr(slash));
                optionalOpen = false;
            } else {
                expression += Literal(part.text);
            }
            continue;
        }
        if (part.alternatives.size() > 1)
            throw CLI::ValidationError(option, "a name cannot tell which of the fields of %" + part.alternatives[0] +
                                                   "|" + part.alternatives[1] + "% it holds: name one field");
        if (optionalOpen)
            expression += ")?";
        optionalOpen = part.optional;
        // The group around an optional field does not capture; otherwise the indexes of fields_
        // and the captures would drift apart.
        expression += (part.optional ? "(?:" : "") + Capture(part.alternatives[0]);
        fields_.push_back(part.alternatives[0]);
    }
    if (optionalOpen)
        expression += ")?";
    regex_ = std::make_shared<const Regex>(expression, false, option);
}

NameReading::~NameReading() = default;

std::optional<std::map<std::string, std::string>> NameReading::Fields(const std::string& file) const
{
    const std::filesystem::path path = std::filesystem::absolute(file).lexically_normal();
    std::vector<std::string> components;
    for (const auto& component : path)
        components.push_back(component.string());
    if (components.empty())
        return std::nullopt;
    components.back() = path.stem().string();
    std::string name;
    // With two slashes, "/music/A/B/07 Song.mp3" has five components, the root being one; first is
    // 2 and the name "A/B/07 Song".
    const std::size_t first = components.size() > folders_ + 1 ? components.size() - folders_ - 1 : 0;
    for (std::size_t i = first; i < components.size(); ++i)
        name += (i == first ? "" : "/") + components[i];
    if (!IsUtf8(name))
        throw Error(kInvalidArgument, "the name is no UTF-8");
    const std::optional<std::vector<std::string>> captures = regex_->MatchWhole(name);
    if (!captures)
        return std::nullopt;
    std::map<std::string, std::string> fields;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::string value = (*captures)[i];
        // Each group takes at least one character, so an empty capture is an absent optional
        // field. A field named twice keeps its first value.
        if (value.empty() || fields.contains(fields_[i]))
            continue;
        if (fields_[i] == "track" || fields_[i] == "disc")
            value = WithoutLeadingZeros(value);
        fields[fields_[i]] = value;
    }
    return fields;
}

} // namespace kestrel::tool
