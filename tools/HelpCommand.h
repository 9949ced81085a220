#pragma once

#include "Command.h"

#include <string>
#include <vector>

namespace kestrel::tool {

// kestrel help [COMMAND...]: the help text of the tool or of one command
// ("kestrel help picture add"), on standard output.
class HelpCommand : public Command {
public:
    explicit HelpCommand(CLI::App& parent);
    int Run() override;

private:
    CLI::App* root_ = nullptr;
    std::vector<std::string> names_;
};

} // namespace kestrel::tool
