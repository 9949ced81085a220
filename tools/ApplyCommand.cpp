/*
 * Runs the apply subcommand: the constructor binds the options to the members, and Run reads the
 * JSON lines into plans, one a file, then hands their file names to RunBatch. The batch is given
 * only paths, so its callback looks up each path's plan in a map and passes it to ApplyFile. Lines
 * that cannot be applied are reported before the batch and do not stop the others.
 */
#include "ApplyCommand.h"

#include "ApplyFile.h"
#include "ApplyLines.h"
#include "Batch.h"
#include "ErrorText.h"
#include "ShownText.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

namespace kestrel::tool {

ApplyCommand::ApplyCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("apply", "Write back the tags that 'show --json' printed, edited: only what differs");
    app_->add_option("FILE.jsonl", input_,
                     "The lines of 'kestrel show --json' (- for standard input). Each names its file; a missing "
                     "section is not touched, null removes that tag; a file on several lines takes the last. "
                     "\"frames\" is the whole list (a frame it lacks goes); the patch form \"frames_set\" (frame "
                     "objects) and \"frames_remove\" ({\"id\", \"description\", \"language\"}) changes only "
                     "the frames it names")
        ->required()
        ->type_name("");
    app_->add_option("-j,--jobs", batch_.jobs, "Worker threads (default: one per core)")->check(CLI::Range(1u, 1024u));
    app_->add_flag("-q,--quiet", batch_.quiet, "No summary line at the end");
    write_.AddTo(*app_);
}

int ApplyCommand::Run()
{
    std::vector<std::string> errors;
    std::vector<ApplyPlan> plans;
    if (input_ == "-") {
        plans = ReadPlans(std::cin, "standard input", errors);
    } else {
        std::ifstream in(input_);
        if (!in) {
            // errno is read at once, since a later library call could overwrite it with another
            // error.
            const std::int32_t number = ErrorNumberFromErrno(errno);
            std::fputs(FileErrorLine(input_, "not read", number).c_str(), stderr);
            return kExitFileFailed;
        }
        plans = ReadPlans(in, input_, errors);
    }
    for (const std::string& error : errors)
        std::fprintf(stderr, "kestrel: %s\n", Shown(error).c_str());

    // The map points into plans, so that vector must not grow or shrink until RunBatch returns.
    std::map<std::string, const ApplyPlan*> planOf;
    for (const ApplyPlan& plan : plans) {
        batch_.paths.push_back(plan.file);
        planOf[plan.file] = &plan;
    }
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    batch_.writes = true;
    const int status = RunBatch(batch_, [this, &planOf](ID3Tag& tag, const std::string& file) {
        return ApplyFile(tag, *planOf.at(file), write_);
    });
    // One bad line makes the exit status kExitFileFailed, even when the batch itself succeeded.
    return errors.empty() ? status : kExitFileFailed;
}

} // namespace kestrel::tool
