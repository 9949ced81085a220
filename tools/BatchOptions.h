#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrel::tool {

// What every many-file command takes: the files and folders, -r, -j, -q.
struct BatchOptions {
    std::vector<std::string> paths;
    bool recursive = false;
    unsigned jobs = 0; // worker threads; 0 means one per core
    bool quiet = false;
    bool dryRun = false; // the summary counts the files that would change

    void AddTo(CLI::App& command);
};

} // namespace kestrel::tool
