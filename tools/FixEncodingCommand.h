#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel fix-encoding [--from CP] [-n] [--v1] FILE...: the ID3v2 frames
// marked ISO-8859-1 that hold text of another code page (mojibake) shown as
// stored and as that code page reads them, and rewritten in Unicode where
// the detector is sure of the code page or --from names it; the others are
// reported and left alone.
class FixEncodingCommand : public Command {
public:
    explicit FixEncodingCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    std::string from_;
    bool v1_ = false;
};

} // namespace kestrel::tool
