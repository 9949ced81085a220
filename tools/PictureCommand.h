#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "ItemSelection.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel picture add|extract|remove: the attached pictures of many files.
class PictureCommand : public Command {
public:
    explicit PictureCommand(CLI::App& parent);
    int Run() override;

private:
    int Add();
    int AddFromFolders();
    int Extract();
    int ExtractToFolders();
    int Remove();

    CLI::App* add_ = nullptr;
    CLI::App* extract_ = nullptr;
    CLI::App* remove_ = nullptr;
    CLI::App* types_ = nullptr;
    BatchOptions addBatch_, extractBatch_, removeBatch_;
    WriteOptions addWrite_, removeWrite_;
    bool extractDryRun_ = false;
    std::string description_;
    std::string type_ = "front-cover";
    std::string output_;
    bool overwrite_ = false;
    ItemSelection extractSelection_, removeSelection_;
    // The covers of album folders: add --from-folder, extract --to-folder.
    bool fromFolder_ = false;
    bool replace_ = false;
    std::string coverNames_;
    bool toFolder_ = false;
};

} // namespace kestrel::tool
