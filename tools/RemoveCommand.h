#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

namespace kestrel::tool {

// kestrel remove [--v1] [--v2] FILE...: takes the ID3v1 trailer, the ID3v2
// tag, or both (the default) off the files.
class RemoveCommand : public Command {
public:
    explicit RemoveCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    bool v1_ = false;
    bool v2_ = false;
};

} // namespace kestrel::tool
