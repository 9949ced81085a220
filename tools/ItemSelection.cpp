#include "ItemSelection.h"

#include <CLI/CLI.hpp>

namespace kestrel::tool {

void ItemSelection::AddTo(CLI::App& command, const char* itemName)
{
    CLI::Option* n = command.add_option("N", position, std::string("Position of the ") + itemName + ", from 1");
    command.add_flag("--all", all, std::string("Every ") + itemName)->excludes(n);
}

void ItemSelection::Check() const
{
    if (!all && position == 0)
        throw CLI::ValidationError("give a position N (from 1) or --all");
    if (!all && position < 0)
        throw CLI::ValidationError("N", "positions start at 1");
}

std::string NoSuchItem(const char* itemName, int position, std::int32_t count)
{
    return "no " + std::string(itemName) + " " + std::to_string(position) + " (the tag has " + std::to_string(count) +
           ")";
}

} // namespace kestrel::tool
