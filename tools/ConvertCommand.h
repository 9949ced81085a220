#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel convert --to 2.3|2.4 FILE...: writes the ID3v2 tags of the files
// in that version, telling for each file what the version has no form for;
// files in that version and files without a tag stay as they are.
class ConvertCommand : public Command {
public:
    explicit ConvertCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    std::string to_;
};

} // namespace kestrel::tool
