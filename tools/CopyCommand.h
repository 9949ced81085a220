#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

namespace kestrel::tool {

// kestrel copy SRC DEST...: gives the files the tags of SRC: its ID3v1
// trailer (where SRC has one), and in ID3v2 the frames reached by name,
// the pictures, the comments, the MusicMatch fields and the frames told
// apart by description or reached by own id (see DescribedFrame) that
// DEST's version holds, and the frames with an owner (PRIV, UFID, POPM;
// see OwnedFrame) whole. What DEST has of those and SRC does not is
// removed; raw frames stay as DEST has them.
class CopyCommand : public Command {
public:
    explicit CopyCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
};

} // namespace kestrel::tool
