#pragma once

#include "BatchOptions.h"
#include "Command.h"

#include <string>

namespace kestrel::tool {

// kestrel show [--json | --short | --format F] FILE...: both tags, every
// frame of the ID3v2 tag, and the MPEG audio properties, or one line a file.
class ShowCommand : public Command {
public:
    explicit ShowCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    bool json_ = false;
    bool short_ = false;
    std::string format_;
};

} // namespace kestrel::tool
