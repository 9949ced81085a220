#include "mpeg/modMP3Info.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <array>
#include <vector>

#include "files/PosixFile.h"
#include "mpeg/FindFrameHeader.h"
#include "mpeg/ID3v2Extent.h"
#include "mpeg/TrailingTags.h"
#include "mpeg/VBRHeader.h"

namespace kestrel::modMP3Info {

namespace {

// Texts by version field (01 is never decoded).
constexpr std::array<const char*, 4> kVersions = {"2.5", "", "2.0", "1.0"};
constexpr std::array<const char*, 4> kChannelModes = {"Stereo", "Joint Stereo", "2 Channel", "Mono"};
constexpr std::array<const char*, 4> kEmphases = {"None", "50/15 microsec", "invalid", "CITT j. 17"};

// A header at the end of the reach needs its frame and the next header.
constexpr std::size_t kBeyondReach = kMaxFrameLength + FrameHeader::kSize;

std::string FlagText(bool flag)
{
    return flag ? "True" : "False";
}

// Reads up to buffer.size() bytes at start, never past end.
std::span<const std::uint8_t> ReadSpan(const PosixFile& file, std::int64_t start, std::int64_t end,
                                       std::span<std::uint8_t> buffer)
{
    if (start >= end)
        return {};
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - start, std::ssize(buffer)));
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
                                         std::span<const std::uint8_t> firstBytes)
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
    return scan(ReadSpan(file, start, audioEnd, window), kWindowSize);
}

} // namespace

void ReadMP3Info(const std::string& FileName, MP3HeaderInfo& Info, std::int32_t StartOffset)
{
    if (StartOffset < 0)
        throw Error(kInvalidArgument, "Invalid argument: negative start offset");
    ReadMP3Info(PosixFile(FileName, PosixFile::Mode::Read), Info, StartOffset);
}

void ReadMP3Info(const PosixFile& file, MP3HeaderInfo& Info, std::int32_t StartOffset)
{
    if (StartOffset < 0)
        throw Error(kInvalidArgument, "Invalid argument: negative start offset");
    std::int64_t length = 0;
    std::int64_t audioEnd = 0;
    std::optional<FirstFrame> first;
    {
        length = file.size();
        std::array<std::uint8_t, kFirstRead> buffer;
        std::int64_t start = StartOffset;
        std::span<const std::uint8_t> bytes = ReadSpan(file, start, length, buffer);
        // Windows Media Player and some taggers put a second ID3v2 tag right
        // after the first; its frames are no audio either.
        while (bytes.size() >= kID3v2HeaderSize) {
            const auto tag = ID3v2TagFromHeader(bytes.first<kID3v2HeaderSize>());
            if (!tag)
                break;
            start += *tag;
            // A small tag leaves the first frames in the bytes read.
            bytes = *tag < std::ssize(bytes) ? bytes.subspan(static_cast<std::size_t>(*tag))
                                             : ReadSpan(file, start, length, buffer);
        }
        audioEnd = TrailingTagsStart(file, std::min(start, length), length);
        if (start < audioEnd) {
            bytes = bytes.first(static_cast<std::size_t>(std::min<std::int64_t>(std::ssize(bytes), audioEnd - start)));
            first = FindFirstFrame(file, start, audioEnd, bytes);
        }
    }
    if (!first) {
        Info.FileSize = std::to_string(length);
        return;
    }
    const auto vbr = VBRHeader::Find(first->frame, first->header);
    // A frame that holds a Xing, Info or VBRI header holds no audio, and
    // muxers give it a header of their own: ffmpeg the lowest bit rate that
    // holds it, and stereo before mono frames. The frame after it tells the
    // stream's bit rate and modes.
    const FrameHeader& header = vbr && first->following ? *first->following : first->header;
    // Junk before the first frame and the tags after the last are no audio.
    const std::int64_t audioBytes = audioEnd - first->offset;

    Info.CRCProtection = FlagText(header.crcProtection);
    Info.Version = kVersions[static_cast<std::size_t>(header.version)];
    Info.Layer = std::to_string(header.layer);
    Info.Audio = std::to_string(header.samplingRate());
    // 0 only for the free-format frames after a VBR header: a free-format
    // first header, which has no frame length, is never confirmed.
    const std::int64_t bitRate = header.bitRate();
    if (bitRate > 0) {
        Info.Encoding = std::to_string(bitRate);
        // kbit/s × 125 is bytes per second; kbit/s is bits per millisecond.
        Info.Length = std::to_string(audioBytes / (bitRate * 125));
        Info.LengthMs = std::to_string((audioBytes * 8 + bitRate / 2) / bitRate);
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
            const VBRTexts texts =
                VBRInfo(first->header, *vbr->frames, std::max<std::int64_t>(streamBytes - frameLength, 0), gap);
            Info.Length = texts.Length;
            Info.LengthMs = texts.LengthMs;
            if (vbr->vbr())
                Info.Encoding = texts.Encoding;
            else if (bitRate == 0)
                Info.Encoding = texts.AverageKbit; // constant, but in frames of no table's rate
        }
        if (vbr->lame)
            Info.Encoder = vbr->lame->encoder;
    }

    Info.Copyrighted = FlagText(header.copyright);
    Info.Original = FlagText(header.original);
    Info.Emphasis = kEmphases[header.emphasis];
    Info.ChannelMode = kChannelModes[header.channelMode];
    Info.FileSize = std::to_string(length);
}

} // namespace kestrel::modMP3Info
