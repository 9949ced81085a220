#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel tags-from-name -p PATTERN FILE...: sets the fields that each
// file's name gives by a pattern of rename's fields (the inverse of
// rename), in the ID3v2 tag and the trailer where there is one; a name that
// does not match is reported and the file left alone.
class TagsFromNameCommand : public Command {
public:
    explicit TagsFromNameCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    std::string pattern_;
};

} // namespace kestrel::tool
