/*
 * Registers the typelib subcommand and, when it is run, writes the whole text from TypeLibraryText
 * to standard output in one piece.
 */
#include "TypelibCommand.h"

#include <kestrel/Automation.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace kestrel::tool {

TypelibCommand::TypelibCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("typelib", "Print the type description of the late-bound automation layer");
}

int TypelibCommand::Run()
{
    const std::string text = TypeLibraryText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

} // namespace kestrel::tool
