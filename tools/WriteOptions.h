#pragma once

namespace CLI {
class App;
}

namespace kestrel::tool {

// What every command that writes tags takes.
struct WriteOptions {
    bool dryRun = false;        // tell what would change, write nothing
    bool preserveTimes = false; // a written file keeps its access and modification times
    bool force = false;         // write into a file without MPEG audio and without tags too
    bool json = false;          // one JSON line per file: what changed, or the error
    bool inPlace = false;       // where the folder takes no new file, move the audio within the file

    // The changes are worked out, for -n or --json.
    bool reports() const { return dryRun || json; }

    // --force only where a write can add a tag, --in-place where it writes
    // the ID3v2 tag.
    void AddTo(CLI::App& command, bool addsTags = true, bool writesID3v2 = true);
};

} // namespace kestrel::tool
