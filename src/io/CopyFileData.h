#pragma once

#include <cstdint>

#include "io/PosixFile.h"

namespace kestrel::modID3 {

// Copies `count` bytes from offset `from` of one file to offset `to` of
// another, in the kernel (copy_file_range) where it can, else through a
// buffer of at most 1 MiB, in chunks of 8 MiB whose write-back starts as
// each is done. With `skipHoles` the holes of a sparse source
// are not written (the target must be a new file that is sized afterwards).
// Throws kestrel::Error (57 when the source ends early).
void CopyFileData(const PosixFile& source, std::int64_t from, const PosixFile& target, std::int64_t to,
                  std::int64_t count, bool skipHoles);

} // namespace kestrel::modID3
