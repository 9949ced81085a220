#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "id3v2/TagHeader.h"

namespace kestrel {
class PosixFile;
}

namespace kestrel::modID3 {

// A file or folder of that name exists; false for an empty name. Never fails.
bool FileExists(const std::string& FileName);
// Something of that name exists that is neither a regular file nor a
// folder (a FIFO, a device, a socket; a symbolic link is followed), which
// a read by name could block on or never finish.
bool IsSpecialFile(const std::string& FileName);
// The temporary folder ($TMPDIR, else /tmp), always ending in '/'.
std::string TempPath();
// Creates a new empty file in TempPath() whose name starts with Prefix
// (padded with '_' to three characters); empty text on failure.
std::string TempFileName(std::string Prefix);
// Cuts ByteCount bytes off the end of the file; any failure, a count larger
// than the file or a negative count leaves it as it was.
void CutFile(const std::string& FileName, std::int32_t ByteCount);
// Bytes that the ID3v2 tag at the start of the file occupies, header and
// footer included, as its header declares; 0 for a missing, unreadable or
// untagged file. Reads only the 10-byte header.
std::int32_t ID3v2TagSize(const std::string& FileName);
// The 10-byte header at the start of the file; form None for a missing,
// unreadable or untagged file. A header of form Invalid ("ID3" with a
// version or size that no tag has) is no tag, and no tag can be written
// in front of it without hiding it from readers that skip it.
id3v2::ParsedHeader ReadID3v2Header(const std::string& FileName);
id3v2::ParsedHeader ReadID3v2Header(const PosixFile& file);
// The same of an open file.
std::int64_t ID3v2TagSize(const PosixFile& file);
// The same from the first bytes of a file (0 when fewer than 10).
std::int64_t ID3v2TagSizeOfHeader(const std::uint8_t* header, std::size_t count);
// Copies the ID3v2 tag and the byte after it (n + 1 bytes, zero past the end
// of the file) into a new temporary file and returns its name; the file is
// empty when there is no tag. A tag that claims more than the file holds
// gives no copy. Empty text on failure, and then no file stays.
std::string BackupID3v2Tag(const std::string& FileName);

} // namespace kestrel::modID3
