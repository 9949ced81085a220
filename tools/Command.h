#pragma once

namespace CLI {
class App;
}

namespace kestrel::tool {

// Exit statuses of the tool.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFileFailed = 1, // at least one file could not be read or written
    kExitUsage = 2,      // bad arguments; nothing was done
};

// One subcommand: its constructor registers the subcommand and its options
// on the parent, Run does the work once the command line is parsed. A
// wrong combination of arguments found by Run before any work throws
// CLI::ValidationError, which the caller turns into a usage error.
class Command {
public:
    virtual ~Command() = default;
    virtual int Run() = 0;
    CLI::App* app() const { return app_; }

protected:
    CLI::App* app_ = nullptr;
};

} // namespace kestrel::tool
