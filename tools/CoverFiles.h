#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::tool {

// The image files beside the songs of an album folder: a cover read for
// `picture add --from-folder`, a cover written by `picture extract
// --to-folder`. Other users may write those folders; what they plant there
// (a link, a FIFO, a huge file) makes neither read nor write anything but
// a regular file of that folder.

// The largest cover file that is read.
inline constexpr std::int64_t kMaxCoverFileBytes = 16 * 1024 * 1024;

// The names looked for without --names: the first found is taken.
inline constexpr const char* kCoverNames = "cover.jpg,folder.jpg,front.*";

struct CoverFile {
    std::string name; // the path of the image file
    ByteString bytes;
};

// The first of `names` (letter case of ASCII ignored; "front.*" any
// extension, the first of those by name) that the folder holds, read
// through a symbolic link only under the library's link rule
// (CheckSymbolicLinks) and only as a regular file of at most
// kMaxCoverFileBytes. Throws kestrel::Error: 53 none of the names, 70 a
// link against the rule (named) or no read permission, 75 no regular file
// or too large.
CoverFile ReadFolderCover(const std::string& folder, const std::vector<std::string>& names);

// Writes the bytes as a new file `name` of the folder, through no link:
// the bytes go into a new temporary file there, which then takes the name
// (of a regular file that is there only with `overwrite`: the old file is
// replaced, never written into, so another of its names keeps its bytes).
// The folder is reached under the link rule. Returns 0, 1 when a file of
// that name is there and is kept, or an error number with `message`.
std::int32_t WriteFolderCover(const std::string& folder, const std::string& name, const ByteString& bytes,
                              bool overwrite, std::string& message);

// What WriteFolderCover would answer, nothing written.
std::int32_t CheckFolderCover(const std::string& folder, const std::string& name, bool overwrite, std::string& message);

} // namespace kestrel::tool
