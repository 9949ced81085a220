#pragma once

#include "Command.h"

namespace kestrel::tool {

// kestrel genres: the ID3v1 genre table, one "index name" line each.
class GenresCommand : public Command {
public:
    explicit GenresCommand(CLI::App& parent);
    int Run() override;
};

} // namespace kestrel::tool
