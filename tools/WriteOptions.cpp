/*
 * Registers the options shared by the writing commands and ties each one to a member of
 * WriteOptions.
 */
#include "WriteOptions.h"

#include <CLI/CLI.hpp>

namespace kestrel::tool {

void WriteOptions::AddTo(CLI::App& command, bool addsTags, bool writesID3v2)
{
    // CLI11 keeps references to the members, so this object must stay at its address until the
    // command line has been parsed.
    command.add_flag("-n,--dry-run", dryRun, "Tell, file by file, what would change (old -> new); write nothing");
    command.add_flag("--json", json,
                     "One JSON line per file on standard output, for scripts: what changed (or would, with -n), old "
                     "and new values, or the error; see 'kestrel help'");
    command.add_flag("--preserve-times", preserveTimes, "Keep the access and modification times of written files");
    // Where a command does not get this option or --force, the member keeps its default of false,
    // so code that reads it needs no case of its own.
    if (writesID3v2)
        command.add_flag("--in-place", inPlace,
                         "Where the folder of a file takes no new file (one you cannot write) and the ID3v2 tag "
                         "changes size, rewrite the file in place, moving its audio, as eyeD3 and mid3v2 do: without "
                         "the recovery record of the default crash-safe write, so a kill during the move leaves the "
                         "file torn; each such file is named in the output. Without it such a write fails (error 70)");
    if (addsTags)
        command.add_flag("--force", force, "Write also into files that hold no MPEG audio frame and no ID3 tag");
}

} // namespace kestrel::tool
