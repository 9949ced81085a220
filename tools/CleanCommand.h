#pragma once

#include "Command.h"

#include <string>
#include <vector>

namespace kestrel::tool {

// kestrel clean [-r] [-n] FOLDER...: removes what killed writes left in the
// folders and in the temporary folder (new files never renamed, tag copies
// of older versions) and finishes copies back that were cut short; a file
// that a live write holds is kept.
class CleanCommand : public Command {
public:
    explicit CleanCommand(CLI::App& parent);
    int Run() override;

private:
    std::vector<std::string> folders_;
    bool recursive_ = false;
    bool dryRun_ = false;
};

} // namespace kestrel::tool
