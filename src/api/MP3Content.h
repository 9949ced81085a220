#pragma once

namespace kestrel {
class PosixFile;
}

namespace kestrel::detail {

// Whether the file holds an ID3v2 tag, an ID3v1 trailer or MPEG audio (a
// frame header that the next one confirms, as GetMP3Info finds it); reads
// the header, the last 128 bytes and at most the MPEG analysis's window.
bool HoldsMP3Content(const PosixFile& file);

} // namespace kestrel::detail
