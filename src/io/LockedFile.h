#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "io/PosixFile.h"
#include "io/WriteConditions.h"

namespace kestrel::modID3 {

// A file opened for a write: the file that the name finally stands for (a
// symbolic link is followed, so that its target is written, under the rule
// of ResolveName.h), open for reading and writing, under an exclusive
// advisory lock (flock) that every Kestrel write takes, so that two writes
// of one file run one after the other, each on the content the other left. The folder stays open: a new
// file is made, linked and renamed relative to it, never by a path.
//
// Opening checks the file against what the client read (WriteConditions.h)
// and finishes a write that a kill cut short, from its record beside the
// file (see CopyBack.h). Throws kestrel::Error: 53 missing, 52 bad name, 70
// not writable or a link not followed, 75 no regular file, another file
// than the one read, or a record not acted on.
class LockedFile {
public:
    explicit LockedFile(const std::string& FileName, const WriteConditions& conditions = {});
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    const PosixFile& file() const { return file_; }
    // The open folder that holds the file and the file's name in it.
    int folder() const { return folder_.fd(); }
    const std::string& folderPath() const { return folderPath_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return file_.name(); }
    // As fstat gave it after the lock was taken (and any copy back finished).
    const struct stat& status() const { return status_; }
    std::int64_t length() const { return status_.st_size; }
    void Restat();
    // Whether the file's content (as it is now, under the lock) may be written.
    bool Allows(const WriteConditions& conditions) const { return !conditions.content || conditions.content(file_); }

private:
    PosixFile folder_;
    PosixFile file_;
    std::string folderPath_;
    std::string name_;
    struct stat status_ {};
};

} // namespace kestrel::modID3
