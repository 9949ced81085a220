#pragma once

#include <kestrel/CodePage.h>

#include "FieldChange.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// What fix-encoding does to one file's tag, read into `tag`: the frames
// marked ISO-8859-1 whose text reads better in another code page (or in
// `from`, when given) get that reading as pending changes; with `trailer`,
// the repaired text of the ID3v1 trailer's fields too, where their frame is
// missing or holds the trailer's bytes as ISO-8859-1.
struct EncodingRepair {
    std::string report;             // "  TIT2: OLD -> NEW (CP1251)" lines, the unsure ones too
    bool changes = false;           // pending changes were made
    ChangeList repaired;            // the changes alone, for a report in JSON
    std::vector<std::string> notes; // the code page of each, and what was left alone
};

// The trailer's fields as the library read them, ISO-8859-1.
struct TrailerTexts {
    std::string title, artist, album, comment;
};

EncodingRepair RepairEncoding(ID3Tag& tag, std::optional<CodePage> from, const std::optional<TrailerTexts>& trailer);

} // namespace kestrel::tool
