#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "WriteOptions.h"

namespace kestrel::tool {

// kestrel replaygain FILE...: each file's track and album gain and peak
// from wherever they are (TXXX, RVA2, APEv2), with where each came from.
// With --to-id3 it copies the APEv2 values into TXXX frames (-n: tells
// what would change), with --remove-ape taking them out of the APEv2 tag.
class ReplayGainCommand : public Command {
public:
    explicit ReplayGainCommand(CLI::App& parent);
    int Run() override;

private:
    BatchOptions batch_;
    WriteOptions write_;
    bool toID3_ = false;
    bool removeAPE_ = false;
};

} // namespace kestrel::tool
