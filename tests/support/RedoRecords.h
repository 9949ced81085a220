#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "support/Fixtures.h"

namespace kestrel::test {

// What a record of a write beside a file says: `data` goes to `offset` of
// the file named `name` (device, inode), which is then `fileLength` long.
struct RedoRecord {
    Bytes data;
    std::string name;
    std::uint64_t device = 0, inode = 0, offset = 0, fileLength = 0;
    // The older form: the whole new content (offset 0, fileLength its size).
    bool whole = false;
};

// The bytes of a record file: the data, the name, then the fields and a
// check value, as a write of Kestrel flushes them beside the file. A
// forger can build them just as well.
Bytes RecordBytes(const RedoRecord& record);

// A record of `data` at `offset` for the file `file` as it is now (its
// device, inode, name and length).
RedoRecord RecordFor(const std::string& file, const Bytes& data, std::uint64_t offset);

// Where a record for `file` lives: ".kestrel-redo-INODE" beside it.
std::string RecordPathOf(const std::string& file);

} // namespace kestrel::test
