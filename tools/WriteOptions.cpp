#include "WriteOptions.h"

#include <CLI/CLI.hpp>

namespace kestrel::tool {

void WriteOptions::AddTo(CLI::App& command, bool addsTags)
{
    command.add_flag("-n,--dry-run", dryRun, "Tell, file by file, what would change (old -> new); write nothing");
    command.add_flag("--json", json,
                     "One JSON line per file on standard output, for scripts: what changed (or would, with -n), old "
                     "and new values, or the error; see 'kestrel help'");
    command.add_flag("--preserve-times", preserveTimes, "Keep the access and modification times of written files");
    if (addsTags)
        command.add_flag("--force", force, "Write also into files that hold no MPEG audio frame and no ID3 tag");
}

} // namespace kestrel::tool
