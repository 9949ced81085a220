#include "CleanCommand.h"

#include "ShownText.h"

#include <kestrel/Leftovers.h>

#include <CLI/CLI.hpp>

#include <cstdio>

namespace kestrel::tool {

CleanCommand::CleanCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("clean", "Remove what killed writes left behind, finish cut-short copies");
    app_->add_option("folders", folders_, "Folders to look in (the temporary folder is always looked in)")
        ->required()
        ->check(CLI::ExistingDirectory);
    app_->add_flag("-r,--recursive", recursive_, "Look in the folders below them too");
    app_->add_flag("-n,--dry-run", dryRun_, "Only list what would be done");
}

int CleanCommand::Run()
{
    int status = kExitOk;
    const char* removed = dryRun_ ? "would remove" : "removed";
    const char* finished = dryRun_ ? "would finish" : "finished";
    for (const Leftover& leftover : FindLeftovers(folders_, recursive_)) {
        std::string message;
        switch (CleanLeftover(leftover, dryRun_, message)) {
        case CleanOutcome::Removed:
            std::printf("%s %s\n", removed, Shown(leftover.path).c_str());
            break;
        case CleanOutcome::Finished:
            std::printf("%s %s\n", finished, Shown(leftover.path).c_str());
            break;
        case CleanOutcome::InUse:
            std::printf("kept %s (in use or too recent)\n", Shown(leftover.path).c_str());
            break;
        case CleanOutcome::Failed:
            std::fprintf(stderr, "kestrel: %s: %s\n", Shown(leftover.path).c_str(), Shown(message).c_str());
            status = kExitFileFailed;
            break;
        }
    }
    return status;
}

} // namespace kestrel::tool
