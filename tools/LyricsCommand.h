#pragma once

#include "BatchOptions.h"
#include "Command.h"

#include <string>

namespace kestrel::tool {

// kestrel lyrics export FILE...: the lyrics of each file as text, the
// unsynchronised ones (USLT) or with --lrc the synchronised ones (SYLT) as
// LRC, to standard output or, for one file, into -o FILE.
class LyricsCommand : public Command {
public:
    explicit LyricsCommand(CLI::App& parent);
    int Run() override;

private:
    CLI::App* export_ = nullptr;
    BatchOptions batch_;
    bool lrc_ = false;
    std::string description_;
    bool descriptionGiven_ = false;
    std::string language_;
    std::string output_ = "-";
    bool overwrite_ = false;
};

} // namespace kestrel::tool
