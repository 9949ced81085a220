#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel::tool {

// kestrel chapters [import|export|remove]: the chapters (CHAP, CTOC) of
// many files, listed, replaced from a chapter list, written as one, removed.
class ChaptersCommand : public Command {
public:
    explicit ChaptersCommand(CLI::App& parent);
    int Run() override;

private:
    int List();
    int Import();
    int Export();
    int Remove();

    CLI::App* import_ = nullptr;
    CLI::App* export_ = nullptr;
    CLI::App* remove_ = nullptr;
    BatchOptions listBatch_, importBatch_, exportBatch_, removeBatch_;
    WriteOptions importWrite_, removeWrite_;
    bool ffmetadata_ = false;
};

} // namespace kestrel::tool
