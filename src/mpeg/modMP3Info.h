#pragma once

#include <cstdint>
#include <string>

#include "mpeg/FrameHeader.h"
#include "mpeg/MP3HeaderInfo.h"

namespace kestrel::modMP3Info {

// Bytes read after the ID3v2 tag to find the first frame header; the audio
// beyond them is never read.
inline constexpr std::size_t kWindowSize = 4096;

// Fills Info from the first frame header in the window of kWindowSize bytes
// that starts at StartOffset (the ID3v2 tag size). Without a header only
// FileSize is set. Throws kestrel::Error: a file error, 11 for a bit rate
// that is unknown (free format, a VBR header without frames), 6 for an
// overflow.
void ReadMP3Info(const std::string& FileName, MP3HeaderInfo& Info, std::int32_t StartOffset);

struct VBRTexts {
    std::string Encoding; // average kbit/s followed by " Kbit (VBR)"
    std::string Length;   // whole seconds, rounded down
};

// Play length and average bit rate of a stream of XingFrames frames of the
// header's kind that fill AudioBytes bytes. Throws 11 for no frames.
VBRTexts VBRInfo(const FrameHeader& Header, std::uint32_t XingFrames, std::int64_t AudioBytes);

} // namespace kestrel::modMP3Info
