#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "files/LockedFile.h"
#include "files/NewFileBeside.h"

namespace kestrel::modID3 {

// A file with other hard links, or with extended attributes that cannot be
// copied, must keep its identity: its new content is built in a new file
// (`content`, the first newLength bytes), which is then copied back into
// the file itself. So that a kill during that copy never leaves a damaged
// file for good, the complete content is first flushed beside the file
// under the name CopyBackName(inode) with a record of what it is for (the
// file's device, inode, name and new length, after the content); the copy
// then runs, and the record goes. Any later LockedFile of that file that
// finds the record finishes the copy first (FinishCopyBack).
//
// A failure before the copy starts leaves the file as it was; a failure
// during it leaves the record, and the error says so.
void CopyBack(const LockedFile& target, NewFileBeside& content, std::int64_t newLength);

// Finishes the copy that a record beside the file describes; nothing when
// there is none, or when it is not this file's.
void FinishCopyBack(const LockedFile& target);

// The name of the file that the record `name` in the open folder is for;
// empty when it holds no valid record.
std::string CopyBackTarget(int folder, const std::string& name);

// ".kestrel-redo-" and the inode in hexadecimal: short, so within NAME_MAX
// however long the file's name is, and the same for every name of the file
// in its folder.
std::string CopyBackName(ino_t inode);
bool IsCopyBackName(const std::string& entry);

} // namespace kestrel::modID3
