#pragma once

#include "Batch.h"
#include "EditFile.h"
#include "WriteOptions.h"

#include <string>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// EditFile with the ID3v2 tag written in ID3v2.`version` (3 or 4): a tag of
// another version is converted, and the file's line tells what the version
// has no form for ("song.mp3: converted to ID3v2.3, dropped RVA2, EQU2"). A
// file already in that version is converted no further; a file without a
// tag gets one only from the edit's own changes (`convertOnly`: none). A dry
// run adds "ID3v2 version: ID3v2.3 -> ID3v2.4" with what the conversion
// would drop, found by rendering the converted tag in memory
// (ID3Tag::DroppedByUpdateV2).
FileOutcome EditAndConvert(ID3Tag& tag, const std::string& file, const WriteOptions& options, const FileEdit& edit,
                           int version, bool convertOnly);

} // namespace kestrel::tool
