#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel apply FILE.jsonl|-: writes back the tags that `show --json`
// printed and a user or a script edited, changing only what differs; the
// files are those that the lines name.
class ApplyCommand : public Command {
public:
    explicit ApplyCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    std::string input_;
};

} // namespace kestrel::tool
