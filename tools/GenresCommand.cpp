/*
 * Registers the genres subcommand and prints the names that GenreNames returns, the numbers
 * right-aligned to three places so that the names line up.
 */
#include "GenresCommand.h"

#include "GenreNames.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace kestrel::tool {

GenresCommand::GenresCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("genres", "List the ID3v1 genres by number");
}

int GenresCommand::Run()
{
    const std::vector<std::string> names = GenreNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        std::printf("%3zu %s\n", i, names[i].c_str());
    return kExitOk;
}

} // namespace kestrel::tool
