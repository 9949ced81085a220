#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

#include "io/LockedFile.h"
#include "io/NewFileBeside.h"

namespace kestrel::modID3 {

// How WriteTag put the new tag into the file.
enum class TagWrite {
    Unchanged,   // the file holds these bytes already: nothing written
    InPlace,     // the tag's region written over, nothing else
    Recorded,    // the same, through a record beside the file (more than a page)
    Rewritten,   // a complete new file renamed over the old one
    CopiedBack,  // a complete new file copied back into the old one
    MovedInFile, // the audio moved within the file, without a record (MoveInFile)
};

// "unchanged", "in place" (Recorded too), "rewritten", "copied back",
// "rewritten in place".
const char* TagWriteName(TagWrite write);

// Puts NewTag (complete: header, frames, padding; empty for no tag) in
// place of the first OldTagSize bytes of the file; everything after the old
// tag follows unchanged.
//
// - NewTag equals those bytes: nothing is written, the file's times stay.
// - NewTag is OldTagSize bytes long: the part of the tag's region that
//   changes is written over. Within one page: one pwrite, no flush (the
//   audio is never touched on this path). Across pages: the new bytes go
//   into a record beside the file first (WriteRecorded), so that a kill
//   never leaves the tag torn for good; one pwrite as within a page where
//   the folder takes no new file.
// - Otherwise: the complete new file is built next to the old one
//   (NewFileBeside), the audio copied in the kernel, flushed, given the old
//   file's mode, owner (where permitted) and extended attributes, and
//   renamed over it; the folder is flushed. A symbolic link keeps pointing
//   at the new content. A file with other hard links, or with attributes
//   that cannot be copied, keeps its identity: the new content is copied
//   back into it, recoverably (CopyBack).
//
// On any failure kestrel::Error is thrown, the file is as it was (except a
// write through a record that stopped half way, which the next Kestrel
// write of the file finishes) and no new file is left. A folder in which
// no file can be made still takes a tag that fits; otherwise the error
// names the folder. With moveInFile, a tag that changes size in such a
// folder is written by moving the audio within the file (MoveInFile),
// without a record; the caller asks for that only for the file it read.
TagWrite WriteTag(const LockedFile& target, std::int64_t OldTagSize, const ByteString& NewTag, bool moveInFile = false);
// The same, with the old tag's bytes that the caller read under the lock:
// they are compared in memory rather than read again.
TagWrite WriteTag(const LockedFile& target, const ByteString& OldTag, const ByteString& NewTag,
                  bool moveInFile = false);
// The same on a file that it opens and locks for the call.
TagWrite WriteTag(const std::string& FileName, std::int64_t OldTagSize, const ByteString& NewTag);

// Gives a new file the target's mode and, where permitted, its owner (only
// root may give a file away; anyone else makes the new file their own, and
// then without the set-user and set-group bits).
void TakeOwnerAndMode(const LockedFile& target, const PosixFile& out);
// Puts the complete new file (its first newLength bytes) in place of the
// target: renamed over it, or copied back into it (CopyBack) where a rename
// would lose other hard links or attributes. Rewritten or CopiedBack.
TagWrite PutInPlaceOfTarget(const LockedFile& target, NewFileBeside& out, std::int64_t newLength);

} // namespace kestrel::modID3
