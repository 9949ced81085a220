#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

namespace kestrel::tool {

// kestrel copy SRC DEST...: gives the files the tags of SRC: its ID3v1
// trailer (where SRC has one), and in ID3v2 every frame that either tag
// holds and Kestrel reads, by identity key (ID3Tag::CopyFramesV2: converted
// into DEST's version as a conversion writes them), the pictures, the
// comments and the MusicMatch fields. What DEST has of those and SRC does
// not is removed; raw frames stay as DEST has them.
class CopyCommand : public Command {
public:
    explicit CopyCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
};

} // namespace kestrel::tool
