/*
 * Finds what cut-short writes left behind and deals with it one leftover at a time on the calling
 * thread, without RunBatch. FindLeftovers gives the list, CleanLeftover handles each entry and is
 * told whether this is a dry run, and Run turns the outcome into a line of text or JSON. A failure
 * sets the exit status but does not end the loop.
 */
#include "CleanCommand.h"

#include "Batch.h"
#include "JsonReport.h"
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
    app_->add_flag("--json", json_,
                   "One JSON line per leftover, as the writing commands give them: \"file\" the leftover, a change "
                   "of field \"leftover\" to null where it goes, the note removed, finished or kept");
}

int CleanCommand::Run()
{
    int status = kExitOk;
    const char* removed = dryRun_ ? "would remove" : "removed";
    const char* finished = dryRun_ ? "would finish" : "finished";
    for (const Leftover& leftover : FindLeftovers(folders_, recursive_)) {
        std::string message;
        const CleanOutcome outcome = CleanLeftover(leftover, dryRun_, message);
        // Null for a leftover that was kept or failed, so below it tells both whether there is
        // something to report as done and which words to use.
        const char* done = outcome == CleanOutcome::Removed    ? removed
                           : outcome == CleanOutcome::Finished ? finished
                                                               : nullptr;
        // Goes to standard error in both modes; with --json the failure gets its line on standard
        // output as well. A leftover kept because it is in use leaves the status at 0.
        if (outcome == CleanOutcome::Failed) {
            std::fprintf(stderr, "kestrel: %s: %s\n", Shown(leftover.path).c_str(), Shown(message).c_str());
            status = kExitFileFailed;
        }
        if (json_) {
            FileOutcome line;
            if (done) {
                line.kind = FileOutcome::Kind::Changed;
                line.changes.push_back({"leftover", Shown(leftover.path), std::nullopt});
                // The note is worded the same in a dry run; dryRun_ is passed to JsonWriteReport
                // for that.
                line.notes.push_back(outcome == CleanOutcome::Removed ? "removed" : "finished");
            } else if (outcome == CleanOutcome::InUse) {
                line.notes.push_back("kept: in use or too recent");
            } else {
                line.kind = FileOutcome::Kind::Failed;
                // The error number stays 0, as CleanLeftover gives only a message.
                line.message = message;
            }
            std::fputs(JsonWriteReport(leftover.path, line, dryRun_).c_str(), stdout);
        } else if (done) {
            std::printf("%s %s\n", done, Shown(leftover.path).c_str());
        } else if (outcome == CleanOutcome::InUse) {
            std::printf("kept %s (in use or too recent)\n", Shown(leftover.path).c_str());
        }
    }
    return status;
}

} // namespace kestrel::tool
