#pragma once

#include "Command.h"

namespace kestrel::tool {

// kestrel typelib: the type description of the automation layer, as text.
class TypelibCommand : public Command {
public:
    explicit TypelibCommand(CLI::App& parent);
    int Run() override;
};

} // namespace kestrel::tool
