#pragma once

#include "BatchOptions.h"
#include "Command.h"

namespace kestrel::tool {

// kestrel show [--json] FILE...: both tags, every frame of the ID3v2 tag, and
// the MPEG audio properties.
class ShowCommand : public Command {
public:
    explicit ShowCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    bool json_ = false;
};

} // namespace kestrel::tool
