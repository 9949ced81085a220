#include "mpeg/modMP3Info.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <array>
#include <vector>

#include "io/PosixFile.h"
#include "mpeg/FindFrameHeader.h"
#include "trailing/ID3v2Extent.h"
#include "mpeg/TagBehindJunk.h"
#include "mpeg/TrailingTags.h"
#include "mpeg/VBRHeader.h"

namespace kestrel::modMP3Info {

namespace {

// By version field (01 is never decoded).
constexpr std::array<MP3Info::Version, 4> kVersions = {MP3Info::Version::Mpeg25, MP3Info::Version::None,
                                                       MP3Info::Version::Mpeg2, MP3Info::Version::Mpeg1};

// A header at the end of the reach needs its frame and the next header.
constexpr std::size_t kBeyondReach = kMaxFrameLength + FrameHeader::kSize;

// Reads up to buffer.size() bytes at start, never past end; from `known`,
// the file's first bytes, where they cover them.
std::span<const std::uint8_t> ReadSpan(const PosixFile& file, std::int64_t start, std::int64_t end,
                                       std::span<std::uint8_t> buffer, std::span<const std::uint8_t> known)
{
    if (start >= end)
        return {};
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - start, std::ssize(buffer)));
    if (start >= 0 && static_cast<std::uint64_t>(start) + want <= known.size())
        return known.subspan(static_cast<std::size_t>(start), want);
    return buffer.first(file.readAt(start, buffer.data(), want));
}

// The first confirmed frame header and the bytes read from it on.
struct FirstFrame {
    std::int64_t offset = 0; // in the file
    FrameHeader header;
    std::optional<FrameHeader> following;
    std::vector<std::uint8_t> frame; // the frame, or as much of it as the file holds
};

std::optional<FirstFrame> FindFirstFrame(const PosixFile& file, std::int64_t start, std::int64_t audioEnd,
                                         std::span<const std::uint8_t> firstBytes, std::span<const std::uint8_t> known)
{
    auto scan = [&](std::span<const std::uint8_t> bytes, std::size_t reach) -> std::optional<FirstFrame> {
        const bool endsStream = start + std::ssize(bytes) == audioEnd;
        const auto found = FindFrameHeader(bytes, reach, endsStream);
        if (!found)
            return std::nullopt;
        const auto frame =
            bytes.subspan(found->offset).first(std::min(found->header.frameLength(), bytes.size() - found->offset));
        return FirstFrame{start + static_cast<std::int64_t>(found->offset),
                          found->header,
                          found->following,
                          {frame.begin(), frame.end()}};
    };
    if (auto first = scan(firstBytes, firstBytes.size()))
        return first;
    if (start + std::ssize(firstBytes) == audioEnd)
        return std::nullopt;
    std::vector<std::uint8_t> window(kWindowSize + kBeyondReach);
    return scan(ReadSpan(file, start, audioEnd, window, known), kWindowSize);
}

// Junk before an ID3v2 tag, where the stream is looked for: the tag's bytes
// are no audio (a frame found in them is none), and the stream is looked
// for after it. Nothing is read again when the stream starts right at
// `start`, as in almost every file; a stream found behind no such tag stays.
void SkipTagBehindJunk(const PosixFile& file, std::int64_t start, std::int64_t audioEnd,
                       std::span<const std::uint8_t> known, std::optional<FirstFrame>& first, MP3Info& info)
{
    const std::int64_t searched =
        first ? first->offset : std::min<std::int64_t>(audioEnd, start + std::int64_t{kWindowSize});
    if (searched <= start)
        return;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(searched - start));
    const auto bytes = ReadSpan(file, start, searched, window, known);
    const auto tag = FindTagBehindJunk(bytes, audioEnd - start);
    if (!tag)
        return;
    info.id3v2BehindJunk = start + tag->offset;
    const std::int64_t after = info.id3v2BehindJunk + tag->size;
    if (after >= audioEnd) {
        first.reset();
        return;
    }
    std::array<std::uint8_t, kFirstRead> buffer;
    first = FindFirstFrame(file, after, audioEnd, ReadSpan(file, after, audioEnd, buffer, known), known);
}

// Where the stream lies: its first frame, if any, and its end; the file's
// size and a tag behind junk go into `info`.
struct Stream {
    std::int64_t audioEnd = 0;
    std::optional<FirstFrame> first;
};

Stream LocateStream(const PosixFile& file, std::int32_t StartOffset, std::span<const std::uint8_t> known, MP3Info& info)
{
    Stream stream;
    std::int64_t& audioEnd = stream.audioEnd;
    std::optional<FirstFrame>& first = stream.first;
    {
        info.fileSize = file.size();
        const std::int64_t length = info.fileSize;
        std::array<std::uint8_t, kFirstRead> buffer;
        std::int64_t start = StartOffset;
        std::span<const std::uint8_t> bytes = ReadSpan(file, start, length, buffer, known);
        // Windows Media Player and some taggers put a second ID3v2 tag right
        // after the first; its frames are no audio either.
        while (bytes.size() >= kID3v2HeaderSize) {
            const auto tag = trailing::ID3v2TagFromHeader(bytes.first<kID3v2HeaderSize>());
            if (!tag)
                break;
            start += *tag;
            // A small tag leaves the first frames in the bytes read.
            bytes = *tag < std::ssize(bytes) ? bytes.subspan(static_cast<std::size_t>(*tag))
                                             : ReadSpan(file, start, length, buffer, known);
        }
        audioEnd = TrailingTagsStart(file, std::min(start, length), length);
        if (start < audioEnd) {
            bytes = bytes.first(static_cast<std::size_t>(std::min<std::int64_t>(std::ssize(bytes), audioEnd - start)));
            first = FindFirstFrame(file, start, audioEnd, bytes, known);
            SkipTagBehindJunk(file, start, audioEnd, known, first, info);
        }
    }
    return stream;
}

} // namespace

MP3Info ReadMP3Info(const std::string& FileName, std::int32_t StartOffset)
{
    if (StartOffset < 0)
        throw Error(kInvalidArgument, "Invalid argument: negative start offset");
    return ReadMP3Info(PosixFile(FileName, PosixFile::Mode::Read), StartOffset);
}

std::int64_t ID3v2BehindJunk(const PosixFile& file)
{
    MP3Info info;
    LocateStream(file, 0, {}, info);
    return info.id3v2BehindJunk;
}

MP3Info ReadMP3Info(const PosixFile& file, std::int32_t StartOffset, std::span<const std::uint8_t> known)
{
    if (StartOffset < 0)
        throw Error(kInvalidArgument, "Invalid argument: negative start offset");
    MP3Info info;
    Stream stream = LocateStream(file, StartOffset, known, info);
    const std::int64_t audioEnd = stream.audioEnd;
    std::optional<FirstFrame>& first = stream.first;
    if (!first)
        return info;
    const auto vbr = VBRHeader::Find(first->frame, first->header);
    // A frame that holds a Xing, Info or VBRI header holds no audio, and
    // muxers give it a header of their own: ffmpeg the lowest bit rate that
    // holds it, and stereo before mono frames. The frame after it tells the
    // stream's bit rate and modes.
    const FrameHeader& header = vbr && first->following ? *first->following : first->header;
    // Junk before the first frame and the tags after the last are no audio.
    const std::int64_t audioBytes = audioEnd - first->offset;
    info.audioStart = first->offset;
    info.audioEnd = audioEnd;

    info.crcProtection = header.crcProtection;
    info.version = kVersions[static_cast<std::size_t>(header.version)];
    info.layer = header.layer;
    info.samplingRate = header.samplingRate();
    // 0 only for the free-format frames after a VBR header: a free-format
    // first header, which has no frame length, is never confirmed.
    const std::int64_t bitRate = header.bitRate();
    if (bitRate > 0) {
        info.bitRate = bitRate;
        // kbit/s × 125 is bytes per second; kbit/s is bits per millisecond.
        info.seconds = audioBytes / (bitRate * 125);
        info.length = static_cast<double>(audioBytes) / static_cast<double>(bitRate * 125);
        info.lengthMs = (audioBytes * 8 + bitRate / 2) / bitRate;
    }

    const bool counted = vbr && vbr->frames && *vbr->frames > 0;
    if (vbr && vbr->vbr() && !counted)
        throw Error(kDivisionByZero, "Division by zero: the VBR header gives no frame count");
    if (bitRate == 0 && !counted)
        throw Error(kDivisionByZero, "Division by zero: the free-format stream has no bit rate that a header gives");
    if (vbr) {
        if (counted) {
            // The frame count leaves out the header's own frame, which the
            // bytes hold: it is taken off them. The bytes the encoder
            // counted outlast a cut file, as the frame count does.
            const auto frameLength = static_cast<std::int64_t>(first->header.frameLength());
            const std::int64_t streamBytes =
                vbr->bytes && *vbr->bytes > frameLength ? std::int64_t{*vbr->bytes} : audioBytes;
            const LAMETag::Gap gap = vbr->lame && vbr->lame->gap ? *vbr->lame->gap : LAMETag::Gap{};
            const VBRLength counts =
                VBRInfo(first->header, *vbr->frames, std::max<std::int64_t>(streamBytes - frameLength, 0), gap);
            info.frames = *vbr->frames;
            info.seconds = counts.seconds;
            info.length = counts.length;
            info.lengthMs = counts.lengthMs;
            info.encoderDelay = gap.delay;
            info.encoderPadding = gap.padding;
            info.vbr = vbr->vbr();
            // A constant rate in frames of no table's rate takes the average too.
            if (info.vbr || bitRate == 0)
                info.bitRate = counts.averageKbit;
        }
        if (vbr->lame)
            info.encoder = vbr->lame->encoder;
    }

    info.copyrighted = header.copyright;
    info.original = header.original;
    info.emphasis = static_cast<MP3Info::Emphasis>(header.emphasis);
    info.channelMode = static_cast<MP3Info::ChannelMode>(header.channelMode);
    return info;
}

} // namespace kestrel::modMP3Info
