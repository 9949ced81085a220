/*
 * Binds the arguments that batch commands share straight to the fields of a BatchOptions, so that
 * object must stay at its address until the command line is parsed.
 */
#include "BatchOptions.h"

#include <CLI/CLI.hpp>

namespace kestrel::tool {

void BatchOptions::AddTo(CLI::App& command, const char* words, const char* help)
{
    command.add_option(words, paths, help)->required()->type_name("");
    command.add_flag("-r,--recursive", recursive, "Walk folders and take every .mp3 file in them, but hidden ones");
    command.add_option("-j,--jobs", jobs, "Worker threads (default: one per core)")->check(CLI::Range(1u, 1024u));
    command.add_flag("-q,--quiet", quiet, "No summary line at the end");
}

} // namespace kestrel::tool
