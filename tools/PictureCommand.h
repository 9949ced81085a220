#pragma once

#include "Command.h"
#include "ItemSelection.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel picture add|extract|remove: the attached pictures of one file.
class PictureCommand : public Command {
public:
    explicit PictureCommand(CLI::App& parent);
    int Run() override;

private:
    int Add();
    int Extract();
    int Remove();

    CLI::App* add_ = nullptr;
    CLI::App* extract_ = nullptr;
    CLI::App* remove_ = nullptr;
    std::string file_;
    std::string image_;
    std::string description_;
    std::string output_;
    int position_ = 1;
    ItemSelection selection_;
    WriteOptions write_;
};

} // namespace kestrel::tool
