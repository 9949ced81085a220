#pragma once

#include <kestrel/Value.h>

#include <cstdint>

#include "io/LockedFile.h"
#include "io/WriteTag.h"

namespace kestrel::modID3 {

// Puts `bytes` in place of the `count` bytes at `offset` near the end of
// the file (a block after the audio: an APEv2 tag, a Lyrics3 block);
// everything after them follows unchanged and is moved with them.
//
// - The file holds these bytes already: nothing is written (Unchanged).
// - Otherwise the new end of the file, from `offset` on, goes into a record
//   beside the file first and is then written and the file cut to its new
//   length (Recorded), so that a kill never leaves the end torn: the next
//   Kestrel write of the file, or `kestrel clean`, finishes it.
// - Where the folder takes no record, the file is built anew as WriteTag
//   does (Rewritten, CopiedBack).
//
// On any failure kestrel::Error is thrown and the file is as it was (or,
// for a write through a record that stopped half way, finished by the next
// write).
TagWrite WriteTail(const LockedFile& target, std::int64_t offset, std::int64_t count, const ByteString& bytes);

} // namespace kestrel::modID3
