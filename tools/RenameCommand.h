#pragma once

#include "BatchOptions.h"
#include "Command.h"

#include <string>

namespace kestrel::tool {

// kestrel rename --pattern PATTERN FILE...: moves each file to a name made
// from its tags (see NamePattern), below --to DIR or the file's own folder,
// keeping its extension; folders are made as needed, an existing file is
// never replaced, a file goes to another file system as a copy (see
// MoveFile), and of the files that would take one name only the first in
// the batch does. -n tells what would move, refusals included, and moves
// nothing.
class RenameCommand : public Command {
public:
    explicit RenameCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    std::string pattern_;
    std::string to_;
    bool dryRun_ = false;
    bool json_ = false;
};

} // namespace kestrel::tool
