#pragma once

#include "Command.h"
#include "ItemSelection.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel comment add|remove: the ID3v2 comments of one file.
class CommentCommand : public Command {
public:
    explicit CommentCommand(CLI::App& parent);
    int Run() override;

private:
    int Add();
    int Remove();

    CLI::App* add_ = nullptr;
    CLI::App* remove_ = nullptr;
    std::string file_;
    std::string text_;
    std::string description_;
    ItemSelection selection_;
    WriteOptions write_;
};

} // namespace kestrel::tool
