#pragma once

#include <kestrel/MP3Info.h>

#include <cstdint>
#include <span>
#include <string>

#include "mpeg/FrameHeader.h"
#include "mpeg/LAMETag.h"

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

// The stream from the first frame header that the following frame confirms
// and that starts in the kWindowSize bytes after the ID3v2 tags at
// StartOffset (0: the start of the file) and right after each other.
// Without a header only fileSize is set (version None). Throws
// kestrel::Error: a file error, 11 for a VBR header without frames and for
// free-format frames whose length no VBR header gives, 6 for an overflow.
MP3Info ReadMP3Info(const std::string& FileName, std::int32_t StartOffset);
// Where an ID3v2 tag begins that junk precedes in the window where the
// stream is looked for (MP3Info::id3v2BehindJunk); 0 when none. Reads only
// as far as the stream's first frame, and throws only for a file error.
std::int64_t ID3v2BehindJunk(const PosixFile& file);
// The same on a file that the caller opened. `Known` holds the file's first
// bytes as a read of this open file gave them just before (a tag and the
// bytes after it, say): the reads that they cover are not made again.
MP3Info ReadMP3Info(const PosixFile& File, std::int32_t StartOffset, std::span<const std::uint8_t> Known = {});

struct VBRLength {
    std::int64_t averageKbit = 0;
    std::int64_t seconds = 0;  // every frame's samples, rounded down
    double length = 0;         // the samples a gapless player gives, in seconds
    std::int64_t lengthMs = 0; // the same in whole milliseconds, rounded
};

// Play length and average bit rate of a stream of XingFrames frames of the
// header's kind that fill AudioBytes bytes; the exact length leaves out the
// encoder's gap. Throws 11 for no frames.
VBRLength VBRInfo(const FrameHeader& Header, std::uint32_t XingFrames, std::int64_t AudioBytes,
                  const LAMETag::Gap& Gap = {});

} // namespace kestrel::modMP3Info
