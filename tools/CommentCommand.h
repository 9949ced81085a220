/*
 * Holds the state of one command with two subcommands: add and remove each have their own batch
 * and write options, while the description, language and item selection exist once for both.
 */
#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "ItemSelection.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel comment add|remove: the ID3v2 comments of many files.
class CommentCommand : public Command {
public:
    explicit CommentCommand(CLI::App& parent);
    int Run() override;

private:
    int Add();
    int Remove();

    CLI::App* add_ = nullptr;
    CLI::App* remove_ = nullptr;
    BatchOptions addBatch_, removeBatch_;
    WriteOptions addWrite_, removeWrite_;
    std::string description_;
    std::string language_;
    ItemSelection selection_;
};

} // namespace kestrel::tool
