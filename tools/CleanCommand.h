#pragma once

#include "Command.h"

#include <string>
#include <vector>

namespace kestrel::tool {

// kestrel clean [-r] [-n] FOLDER...: removes what killed writes left in the
// folders and in the temporary folder (new files never renamed, the private
// folders they were named in, tag copies of older versions) and finishes
// the writes of records of writes cut short (kestrel::CleanLeftover); what
// a live write holds is kept.
class CleanCommand : public Command {
public:
    explicit CleanCommand(CLI::App& parent);
    int Run() override;

private:
    std::vector<std::string> folders_;
    bool recursive_ = false;
    bool dryRun_ = false;
    bool json_ = false;
};

} // namespace kestrel::tool
