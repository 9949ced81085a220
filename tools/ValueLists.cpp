/*
 * Registers the two separator options and splits the arguments of a text option into its list of
 * values.
 */
#include "ValueLists.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace kestrel::tool {

void ValueLists::AddTo(CLI::App& command)
{
    command.add_option("--sep", separator,
                       "Split each value of -a, -b, -g and of --frame text frames on this text: --sep ';' -a 'A;B' "
                       "writes two artists, as -a A -a B does (a list in ID3v2.4; in ID3v2.3 joined, see --v23-sep)");
    // CLI11 takes a non-empty string returned from a check as the error message, so "" means
    // accepted.
    command
        .add_option("--v23-sep", v23Separator,
                    "Joins the values of a text frame in an ID3v2.3 tag, which has no lists (default \"/\"); TPE1, "
                    "TCOM, TEXT, TOLY and TOPE always take \"/\", the format's own separator for them")
        ->check([](const std::string& text) { return text.empty() ? std::string("an empty separator") : ""; });
}

std::vector<std::string> ValueLists::Values(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> values;
    for (const std::string& argument : arguments) {
        // An empty separator would be found at every position without moving on, and the loop
        // below would never end.
        if (separator.empty()) {
            values.push_back(argument);
            continue;
        }
        for (std::size_t at = 0;;) {
            const std::size_t end = argument.find(separator, at);
            values.push_back(argument.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos)
                break;
            at = end + separator.size();
        }
    }
    if (values.size() > 1)
        std::erase_if(values, [](const std::string& value) { return value.empty(); });
    // Reached with no arguments, or when all parts were empty: ";" split on ";" gives two empty
    // values, both erased above. The result thus holds at least one value.
    if (values.empty())
        values.emplace_back();
    return values;
}

} // namespace kestrel::tool
