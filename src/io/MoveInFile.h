#pragma once

#include <kestrel/Value.h>

#include <cstdint>

#include "io/LockedFile.h"

namespace kestrel::modID3 {

// Puts NewTag in place of the first OldTagSize bytes of the locked file by
// moving everything after the old tag within the file itself: no new file,
// no record beside it, for a folder in which no file can be made. The room
// a grown file needs is taken first, so that a full disk or the file size
// limit stops it before a byte moves (the file then as it was). A kill or a
// failing disk while the audio moves leaves the file torn, and nothing
// records how to finish it: the caller asked for that. The file keeps its
// identity (links, owner, attributes); it is flushed at the end.
void MoveInFile(const LockedFile& target, std::int64_t OldTagSize, const ByteString& NewTag);

} // namespace kestrel::modID3
