#pragma once

#include <cstdint>
#include <string>

#include "mpeg/FrameHeader.h"
#include "mpeg/LAMETag.h"
#include "mpeg/MP3HeaderInfo.h"

namespace kestrel {
class PosixFile;
}

namespace kestrel::modMP3Info {

// How far after the ID3v2 tags the first frame header may start. Junk
// before the audio (the rest of a tag that declares too little, an unknown
// tag) runs to a few KiB in real files. ffmpeg's demuxer, and with it
// ffprobe and the players built on it, looks for the stream in the 64 KiB
// after the tag (behind 65,000 bytes of junk it finds it, behind 66,000 it
// does not); mutagen looks in the first MiB. The window takes ffmpeg's
// reach: what it finds is what those players play, and a file without audio
// costs 64 KiB of reading rather than a MiB. Most files have their first
// two frames in the first kFirstRead bytes, which are read first; only when
// they do not is the whole window read.
inline constexpr std::size_t kFirstRead = 4096;
inline constexpr std::size_t kWindowSize = 64 * 1024;

// Fills Info from the first frame header that the following frame confirms
// and that starts in the kWindowSize bytes after the ID3v2 tags at
// StartOffset (0: the start of the file) and right after each other. Without a header only
// FileSize is set. Throws kestrel::Error: a file error, 11 for a VBR header
// without frames and for free-format frames whose length no VBR header
// gives, 6 for an overflow.
void ReadMP3Info(const std::string& FileName, MP3HeaderInfo& Info, std::int32_t StartOffset);
// The same on a file that the caller opened.
void ReadMP3Info(const PosixFile& File, MP3HeaderInfo& Info, std::int32_t StartOffset);

struct VBRTexts {
    std::string Encoding;    // average kbit/s followed by " Kbit (VBR)"
    std::string AverageKbit; // the average alone
    std::string Length;      // whole seconds, rounded down
    std::string LengthMs;    // the samples a gapless player gives, in whole milliseconds
};

// Play length and average bit rate of a stream of XingFrames frames of the
// header's kind that fill AudioBytes bytes; the exact length leaves out the
// encoder's gap. Throws 11 for no frames.
VBRTexts VBRInfo(const FrameHeader& Header, std::uint32_t XingFrames, std::int64_t AudioBytes,
                 const LAMETag::Gap& Gap = {});

} // namespace kestrel::modMP3Info
