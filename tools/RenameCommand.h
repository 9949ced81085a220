#pragma once

#include "BatchOptions.h"
#include "Command.h"

#include <string>

namespace kestrel::tool {

// kestrel rename --pattern PATTERN FILE...: moves each file to a name made
// from its tags (see NamePattern), below --to DIR or the file's own folder,
// keeping its extension; folders are made as needed, an existing file is
// never replaced, and -n only tells what would move.
class RenameCommand : public Command {
public:
    explicit RenameCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    std::string pattern_;
    std::string to_;
    bool dryRun_ = false;
};

} // namespace kestrel::tool
