#pragma once

#include <kestrel/APETag.h>
#include <kestrel/AppendedTag.h>
#include <kestrel/Lyrics3.h>

#include <optional>

namespace kestrel {
class PosixFile;
}

namespace kestrel::trailing {

struct TrailingRead;

// The tag or block among the blocks read; `found` tells that a tag's
// footer is there, though the tag may be malformed (nothing).
std::optional<APETag> APETagIn(const TrailingRead& read, bool& found);
std::optional<Lyrics3> Lyrics3In(const TrailingRead& read);
// The appended ID3v2.4 tag; nothing when its header does not open exactly
// what its footer closes, or it is no readable tag.
std::optional<AppendedID3v2Tag> AppendedTagIn(const TrailingRead& read);

// ReadAPETag, telling a malformed tag (`found` set, result 1) from none.
std::int32_t ReadAPETag(const std::string& FileName, APETag& out, bool& found);

// The blocks of the file from one open and one look at its end: the APEv2
// tag (apeFound: a footer is there, the tag perhaps malformed), the
// Lyrics3 block and the appended ID3v2 tag. 0, or the error number of a
// file that cannot be read.
std::int32_t ReadTrailingTags(const std::string& FileName, std::optional<APETag>& ape, bool& apeFound,
                              std::optional<Lyrics3>& lyrics3, std::optional<AppendedID3v2Tag>& appended);
// The same on a file that the caller opened for reading.
std::int32_t ReadTrailingTags(const PosixFile& file, std::optional<APETag>& ape, bool& apeFound,
                              std::optional<Lyrics3>& lyrics3, std::optional<AppendedID3v2Tag>& appended);

} // namespace kestrel::trailing
