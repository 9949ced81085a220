#include "mpeg/modMP3Info.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <array>

#include "files/PosixFile.h"
#include "id3v1/ID3v1Record.h"
#include "mpeg/VBRHeader.h"

namespace kestrel::modMP3Info {

namespace {

// Texts by version field (01 is never decoded).
constexpr std::array<const char*, 4> kVersions = {"2.5", "", "2.0", "1.0"};
constexpr std::array<const char*, 4> kChannelModes = {"Stereo", "Joint Stereo", "2 Channel", "Mono"};
constexpr std::array<const char*, 4> kEmphases = {"None", "50/15 microsec", "invalid", "CITT j. 17"};

std::string FlagText(bool flag)
{
    return flag ? "True" : "False";
}

// The audio stream's bytes: the file without its ID3v2 tag and without an
// ID3v1 trailer, so that a large cover picture adds nothing to the length.
std::int64_t AudioBytes(const PosixFile& file, std::int64_t length, std::int64_t start)
{
    std::int64_t bytes = length - start;
    if (bytes >= static_cast<std::int64_t>(ID3v1Record::kSize)) {
        std::array<char, ID3v1Record::kSize> trailer{};
        if (file.readAt(length - ID3v1Record::kSize, trailer.data(), trailer.size()) == trailer.size() &&
            ID3v1Record::FromBytes(trailer).HasTagIdentifier())
            bytes -= ID3v1Record::kSize;
    }
    return std::max<std::int64_t>(bytes, 0);
}

} // namespace

void ReadMP3Info(const std::string& FileName, MP3HeaderInfo& Info, std::int32_t StartOffset)
{
    if (StartOffset < 0)
        throw Error(kInvalidArgument, "Invalid argument: negative start offset");
    std::array<std::uint8_t, kWindowSize> window{};
    std::size_t held = 0;
    std::int64_t length = 0;
    std::int64_t audioBytes = 0;
    {
        const PosixFile file(FileName, PosixFile::Mode::Read);
        length = file.size();
        if (StartOffset < length)
            held = file.readAt(StartOffset, window.data(), window.size());
        audioBytes = AudioBytes(file, length, StartOffset);
    }

    const std::span<const std::uint8_t> bytes(window.data(), held);
    const auto found = FindFrameHeader(bytes);
    if (!found) {
        Info.FileSize = std::to_string(length);
        return;
    }
    const FrameHeader& header = found->header;

    Info.CRCProtection = FlagText(header.crcProtection);
    Info.Version = kVersions[static_cast<std::size_t>(header.version)];
    Info.Layer = std::to_string(header.layer);
    Info.Audio = std::to_string(header.samplingRate());
    const int bitRate = header.bitRate();
    Info.Encoding = std::to_string(bitRate);
    if (bitRate == 0)
        throw Error(kDivisionByZero, "Division by zero: free-format stream, the bit rate is unknown");
    // kbit/s × 125 is bytes per second.
    Info.Length = std::to_string(audioBytes / (std::int64_t{bitRate} * 125));

    if (const auto vbr = VBRHeader::Find(bytes.subspan(found->offset), header)) {
        const bool counted = vbr->frames && *vbr->frames > 0;
        if (vbr->vbr() && !counted)
            throw Error(kDivisionByZero, "Division by zero: the VBR header gives no frame count");
        if (counted) {
            const VBRTexts texts = VBRInfo(header, *vbr->frames, audioBytes);
            Info.Length = texts.Length;
            if (vbr->vbr())
                Info.Encoding = texts.Encoding;
        }
    }

    Info.Copyrighted = FlagText(header.copyright);
    Info.Original = FlagText(header.original);
    Info.Emphasis = kEmphases[header.emphasis];
    Info.ChannelMode = kChannelModes[header.channelMode];
    Info.FileSize = std::to_string(length);
}

} // namespace kestrel::modMP3Info
