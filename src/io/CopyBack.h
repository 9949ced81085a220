#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "io/LockedFile.h"
#include "io/NewFileBeside.h"

namespace kestrel::modID3 {

// Writes that a kill must not leave half done go through a record beside
// the file, `.kestrel-redo-INODE` (CopyBackName): the bytes to write, where
// they go and the file's length after, the file's device, inode and name,
// and a check value. The record is flushed first, then the file written and
// flushed, then the record removed; a write cut short is finished by the
// next write of the file (LockedFile calls FinishCopyBack) or `kestrel
// clean`. Reads never finish one: they only tell of it (PendingCopy).
//
// Anyone who can write the folder can make a file of that name, and anyone
// can compute the check value, which only detects a damaged record. So a
// record is followed only when the same writer surely made it: its owner
// is the file's owner or the caller, it is a regular file with one link
// that neither its group nor others may write, and it names this file by
// device, inode and a name that still stands for it. Any other record is
// reported and left as it is, and the file is not written: written anyway,
// it would be rolled back once the record's owner finished it.

// A file with other hard links, or with extended attributes that cannot be
// copied, keeps its identity: its new content, built in a new file
// (`content`, the first newLength bytes), becomes the record and is copied
// back into the file. A failure before the copy starts leaves the file as
// it was; a failure during it leaves the record, and the error says so.
void CopyBack(const LockedFile& target, NewFileBeside& content, std::int64_t newLength);

// Writes `count` bytes at `offset` of the file through a record, then
// cuts or extends the file to `fileLength` (-1: its length stays). False,
// with nothing written, when the folder takes no record (no new file can be
// made or named there).
bool WriteRecorded(const LockedFile& target, std::int64_t offset, const void* bytes, std::size_t count,
                   std::int64_t fileLength = -1);

// Finishes the write that a record beside the file describes; nothing when
// there is none. Throws error 75, naming the record and why, for a record
// that is not followed.
void FinishCopyBack(const LockedFile& target);

// What a read of the open file (`st` its fstat) finds beside it, writing
// nothing: empty when no record is there; else the record's path and
// whether the next write finishes it (then `cutShort` is set) or Kestrel
// does not act on it, and why.
std::string PendingCopy(const PosixFile& file, const struct stat& st, bool& cutShort);

// For `kestrel clean`: the name of the file that the record `name` in the
// open folder is for, when it is followed; else empty, and `why` says why.
std::string CopyBackTarget(int folder, const std::string& name, std::string& why);

// ".kestrel-redo-" and the inode in hexadecimal: short, so within NAME_MAX
// however long the file's name is, and the same for every name of the file
// in its folder.
std::string CopyBackName(ino_t inode);
bool IsCopyBackName(const std::string& entry);

} // namespace kestrel::modID3
