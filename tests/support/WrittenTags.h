#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {

// Checks that a tag the codec wrote reads back as it was written, by the
// codec and by mutagen (gtest expectations).

// A frame of a tag as its header gives it.
struct FrameAsWritten {
    std::string id;
    std::uint32_t size = 0;
    bool operator==(const FrameAsWritten&) const = default;
};
void PrintTo(const FrameAsWritten& frame, std::ostream* out);

// The frames of the ID3v2 tag at the start of `file`, walked by the sizes
// of its version alone (syncsafe in 2.4, plain in 2.3, three bytes in 2.2)
// up to the padding or the tag's end: what any reader that follows the
// format finds in a tag written by its rules. Frames of size 0 are left out.
std::vector<FrameAsWritten> FramesByTheirSizes(const Bytes& file);
// The frames that the codec reads from the file, as its listing gives them.
std::vector<FrameAsWritten> FramesAsTheCodecReads(const std::string& path);

// Titles that move the frames after the title by other amounts, and give
// the title frame sizes whose syncsafe and plain readings differ: a few
// characters, 200, 3000 (size 00 00 17 39 in ISO-8859-1) and 3000 Greek
// letters (UTF-16).
const std::vector<std::string>& EditedTitles();

// A copy of a file whose title was set to `title` through GetID3v2Tag,
// SetFrameV2 and UpdateID3v2Tag, in a child process.
struct TitleEdit {
    std::string title;
    std::string path;
    Outcome outcome;
};
// One copy of `file` in `dir` for each of EditedTitles(), named from `stem`.
std::vector<TitleEdit> EditTitles(const std::string& file, const TempDir& dir, const std::string& stem);

// The edit was refused with the file left as it was (`before`), or went
// through: then the codec reads the frames that the sizes give, the new
// title among them, and mutagen reads what it read before (`seenBefore`,
// `seenAfter`: views of MutagenViews) but the title, which it reads as set
// (`listedAfter`: the file's MutagenListings entry). True when it went through.
bool ExpectTitleEditReadsBack(const TitleEdit& edit, const Bytes& before, const nlohmann::json& seenBefore,
                              const nlohmann::json& seenAfter, const nlohmann::json& listedAfter);

} // namespace kestrel::test
