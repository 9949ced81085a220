/*
 * Registers the help subcommand and prints the help of the command that its words lead to. Run
 * starts at the root and goes down one level for each word, so no words at all give the help of
 * the whole tool.
 */
#include "HelpCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace kestrel::tool {

HelpCommand::HelpCommand(CLI::App& parent) : root_(&parent)
{
    app_ = parent.add_subcommand("help", "Show the help of the tool or of a command (help picture add)");
    app_->add_option("COMMAND", names_, "A command, and a command of it");
}

int HelpCommand::Run()
{
    const CLI::App* command = root_;
    std::string name = root_->get_name();
    for (const std::string& word : names_) {
        const CLI::App* next = nullptr;
        // The filter that accepts everything matters: without an argument, get_subcommands gives
        // only the subcommands used on this command line.
        for (const CLI::App* sub : command->get_subcommands([](const CLI::App*) { return true; })) {
            if (sub->get_name() == word)
                next = sub;
        }
        if (next == nullptr)
            throw CLI::ValidationError("COMMAND", "no command '" + word + "' in '" + name + "'");
        command = next;
        name += " " + word;
    }
    std::fputs(command->get_formatter()->make_help(command, name, CLI::AppFormatMode::Normal).c_str(), stdout);
    return kExitOk;
}

} // namespace kestrel::tool
