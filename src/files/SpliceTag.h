#pragma once

#include <cstdint>
#include <string>

namespace kestrel::modID3 {

// Puts a new ID3v2 tag in place of the old one: the first OldTagSize bytes
// of FileName give way to the first NewTagSize bytes of TagFileName (no new
// tag when NewTagSize is 0), and everything after the old tag follows
// unchanged.
//
// A tag of the old size is written in place. Otherwise the new content goes
// to a new file in the same folder, copied in blocks (memory does not grow
// with the file), flushed, given the file's permission bits and extended
// attributes and renamed over the file; a symbolic link keeps pointing at
// the new content. On any failure kestrel::Error is thrown and the file is
// as it was.
//
// A file with other hard links, or with extended attributes that cannot be
// copied, keeps its identity instead: once the new content is complete and
// flushed in the new file, it is copied back into the file itself (room for
// a longer file taken first). Should that copy fail half way, the new file is renamed
// over the name before the error is thrown, so the name never holds a
// half-written file.
void SpliceTag(const std::string& FileName, std::int64_t OldTagSize, const std::string& TagFileName,
               std::int64_t NewTagSize);

} // namespace kestrel::modID3
