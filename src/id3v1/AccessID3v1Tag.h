#pragma once

#include <cstdint>
#include <string>

#include "io/WriteConditions.h"
#include "id3v1/ID3v1Record.h"

namespace kestrel {
class PosixFile;
}

namespace kestrel::modID3 {

enum class ID3v1Mode : std::int32_t { Write = 1, Read = 2, Remove = 3 };

// Every file access of the ID3v1 trailer. Read: 2 trailer found (record
// filled, NULs as spaces), 1 none. Write and remove: 0, on the file locked
// under `conditions` (13 for a content they refuse). Any mode: 10000 for a
// file of 257 bytes or less (never opened), else the error number of the
// failing file operation. Traps every failure. A write keeps the present
// trailer's genre for a Genre of 255 unless `noGenre`: then 255 (no genre)
// is written.
std::int32_t AccessID3v1Tag(const std::string& FileName, ID3v1Mode Mode, ID3v1Record& Record,
                            const WriteConditions& conditions = {}, bool noGenre = false);
// The trailer that a write puts in place of Present, the last 128 bytes of
// the file: merged with it where it is a trailer (fields marked to keep take
// its bytes), else filled for appending after it.
ID3v1Record TrailerToWrite(const ID3v1Record& Record, const ID3v1Record& Present, bool noGenre);
// The read of AccessID3v1Tag on a file that the caller opened (and named).
std::int32_t ReadID3v1Tag(const PosixFile& File, const std::string& FileName, ID3v1Record& Record);

} // namespace kestrel::modID3
