#pragma once

#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrel::tool {

struct FileOutcome;

// What every many-file command takes: the files and folders, -r, -j, -q.
struct BatchOptions {
    std::vector<std::string> paths;
    bool recursive = false;
    unsigned jobs = 0; // worker threads; 0 means one per core
    bool quiet = false;
    bool dryRun = false; // the summary counts the files that would change
    bool writes = false; // a failed file is "not written" rather than "not read"
    // A writing command's --json: each file's output is its line of
    // JsonWriteReport instead of the text (errors still go to standard error).
    bool json = false;
    // What goes to standard output for a failed file, beside its error line
    // on standard error; none when empty.
    std::function<std::string(const FileOutcome& failed)> failedLine;

    // `words` names the positional arguments in the usage text, `help`
    // tells what they are; commands whose last words are no files (an
    // image, a text, a position) take them off `paths` before the batch.
    void AddTo(CLI::App& command, const char* words = "FILE", const char* help = "MP3 files, or folders with -r");
};

} // namespace kestrel::tool
