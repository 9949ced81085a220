#include "TypelibCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#if __has_include(<kestrel/Automation.h>)
#include <kestrel/Automation.h>
#define KESTREL_HAS_AUTOMATION 1
#endif

namespace kestrel::tool {

TypelibCommand::TypelibCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("typelib", "Print the type description of the late-bound automation layer");
}

int TypelibCommand::Run()
{
#ifdef KESTREL_HAS_AUTOMATION
    const std::string text = TypeLibraryText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
#else
    std::fputs("kestrel: typelib: this build has no automation layer\n", stderr);
    return kExitFileFailed;
#endif
}

} // namespace kestrel::tool
