#pragma once

#include <cstdint>
#include <string>

namespace kestrel::tool {

// The line that reports a failed file on standard error: what happened to
// which file, the library's number, why: "kestrel: FILE: not written
// (error N): reason". Without a message the number's own text is the
// reason; number 0 leaves the number out. Names and texts are escaped for
// the terminal.
// Why the library refuses to update a file whose ID3v2 tag runs past its
// end (ID3Tag::TruncatedV2), as UpdateID3v2Tag says it.
constexpr const char* kTruncatedTag = "the ID3v2 tag runs past the end of the file";

std::string FileErrorLine(const std::string& file, const char* what, std::int32_t number,
                          const std::string& message = {});

} // namespace kestrel::tool
