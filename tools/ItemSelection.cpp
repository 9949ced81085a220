/*
 * Works out which items of a collection a command is to act on. AddTo registers the options before
 * parsing; afterwards TakePosition takes the number off the words, and Check has to follow it, or
 * a given position would count as missing.
 */
#include "ItemSelection.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace kestrel::tool {

void ItemSelection::AddTo(CLI::App& command, const char* itemName, bool byDescription)
{
    CLI::Option* every = command.add_flag("--all", all, std::string("Every ") + itemName);
    if (byDescription)
        command.add_option("--description", description, std::string("Every ") + itemName + " with this description")
            ->excludes(every);
}

int TrailingPosition(std::vector<std::string>& words)
{
    // A lone word stays where it is, even when it is a number.
    if (words.size() < 2)
        return 0;
    const std::string& last = words.back();
    // Nine digits at most keep stoi within the range of int.
    if (last.empty() || last.size() > 9 ||
        !std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const int position = std::stoi(last);
    words.pop_back();
    if (position == 0)
        throw CLI::ValidationError("N", "positions start at 1");
    return position;
}

void ItemSelection::TakePosition(std::vector<std::string>& words)
{
    position = TrailingPosition(words);
}

void ItemSelection::Check() const
{
    // Each choice counts as 0 or 1: position 2 with --all makes 2 and is refused. An empty
    // description counts as given.
    const int given = (position != 0) + all + description.has_value();
    if (given == 0)
        throw CLI::ValidationError("give a position N (from 1) or --all");
    if (given > 1)
        throw CLI::ValidationError("give one of a position N, --all and --description");
}

std::string NoSuchItem(const char* itemName, int position, std::int32_t count)
{
    return "no " + std::string(itemName) + " " + std::to_string(position) + " (the tag has " + std::to_string(count) +
           ")";
}

} // namespace kestrel::tool
