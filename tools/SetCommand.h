#pragma once

#include "BatchOptions.h"
#include "Command.h"
#include "RatingOptions.h"
#include "ValueLists.h"
#include "WriteOptions.h"

#include <string>
#include <vector>

namespace CLI {
class Option;
}

namespace kestrel::tool {

// kestrel set [--v1] [--v2] FIELD OPTIONS... FILE...: writes the given
// fields into the ID3v1 trailer, the ID3v2 tag, or both (the default);
// ID3v2 frames by id or description, their removal, and the conversion of
// the ID3v2 tag to version 2.3 or 2.4.
class SetCommand : public Command {
public:
    explicit SetCommand(CLI::App& parent);
    int Run() override;

private:
    struct Text {
        CLI::Option* option = nullptr;
        std::string value;
        bool given() const;
    };
    // A field of several values: the option given again.
    struct Texts {
        CLI::Option* option = nullptr;
        std::vector<std::string> values;
        bool given() const;
    };

    BatchOptions batch_;
    WriteOptions write_;
    bool v1_ = false;
    bool v2_ = false;
    Text title_, album_, year_, comment_, track_;
    Text tempo_, mood_, situation_, preference_;
    Text disc_, trackTotal_;
    bool compilation_ = false;
    Text playCount_;
    bool autoNumber_ = false;
    std::vector<std::string> frames_;
    std::string language_;
    std::vector<std::string> userTexts_, userLinks_, deletions_;
    Text lyrics_;
    std::string lyricsDescription_;
    Text syncedLyrics_;
    std::string syncedDescription_;
    bool toV23_ = false;
    bool toV24_ = false;
    // Rewrites of the text that a file holds: --replace, then --case.
    std::vector<std::string> replacements_, cases_;
    // Many values and ratings.
    Texts artist_, genre_, albumArtist_;
    ValueLists lists_;
    RatingOptions ratings_;
};

} // namespace kestrel::tool
