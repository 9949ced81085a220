#pragma once

#include <kestrel/TagExtents.h>
#include <kestrel/Value.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace kestrel::tool {

// The parts of an MP3 file that a tag write can change: the ID3v2 tag at
// the start (header, frames, padding, footer), the last 128 bytes (where
// the ID3v1 trailer is) and the file's length. The library copies the
// audio between them as it is, so two readings with the same bytes mean
// that nothing was written.
struct TagRegions {
    struct stat status {};
    ID3v2Extent extent; // of the ID3v2 header at the start
    ByteString id3v2;   // the bytes of that extent that the file holds; empty without a header
    ByteString last;    // the last 128 bytes, fewer in a shorter file

    // Throws kestrel::Error for a file that cannot be read or is no regular file.
    static TagRegions Read(const std::string& file);

    bool hasID3v2() const { return extent.form != ID3v2Extent::Form::None; }
    bool hasTrailer() const;
    int id3v2Version() const { return extent.version; } // 2, 3 or 4; 0 without a header
    bool SameBytes(const TagRegions& other) const;
};

} // namespace kestrel::tool
