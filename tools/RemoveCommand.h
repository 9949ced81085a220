#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

namespace kestrel::tool {

// kestrel remove [--v1] [--v2] [--ape] [--lyrics3] FILE...: takes the ID3v1
// trailer, the ID3v2 tag (and one appended at the end), or both (the
// default), and with --ape, --lyrics3 the APEv2 tag and the Lyrics3 block.
class RemoveCommand : public Command {
public:
    explicit RemoveCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    bool v1_ = false;
    bool v2_ = false;
    bool ape_ = false;
    bool lyrics3_ = false;
};

} // namespace kestrel::tool
