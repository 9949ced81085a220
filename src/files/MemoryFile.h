#pragma once

#include <kestrel/Value.h>

#include <string>

#include "files/PosixFile.h"

namespace kestrel::modID3 {

// A file that lives in memory only (memfd_create): it needs no folder, and
// nothing of it is left when the process ends, however it ends. Code that
// opens files by name reaches it as name(), its entry in /proc/self/fd.
class MemoryFile {
public:
    explicit MemoryFile(const ByteString& content);

    const std::string& name() const { return name_; }
    const PosixFile& file() const { return file_; }
    // The first `count` bytes; error 57 when it holds fewer.
    ByteString Read(std::int64_t count) const;

private:
    PosixFile file_;
    std::string name_;
};

} // namespace kestrel::modID3
