#include <kestrel/ID3Tag.h>

#include <kestrel/Error.h>

#include <array>
#include <limits>

#include "mpeg/modMP3Info.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// The members' words, by the enums' values.
constexpr std::array<const char*, 4> kVersions = {"", "1.0", "2.0", "2.5"};
constexpr std::array<const char*, 4> kChannelModes = {"Stereo", "Joint Stereo", "2 Channel", "Mono"};
constexpr std::array<const char*, 4> kEmphases = {"None", "50/15 microsec", "invalid", "CITT j. 17"};

template <typename Enum, std::size_t N> const char* Word(const std::array<const char*, N>& words, Enum value)
{
    return words[static_cast<std::size_t>(value)];
}

} // namespace

std::int32_t ID3Tag::GetMP3Info(const std::string& FileName)
{
    return state_->ReadMP3Info(nullptr, FileName);
}

std::span<const std::uint8_t> ID3Tag::State::ReadBytes() const
{
    if (!docV2 || docV2->leftData())
        return {};
    return *docV2->bytes();
}

std::int32_t ID3Tag::State::ReadMP3Info(const PosixFile* file, const std::string& FileName,
                                        std::span<const std::uint8_t> known)
{
    ClearMP3Info();
    try {
        // ReadMP3Info skips the ID3v2 tag at the start and those after it
        // in the one open it makes (or on the file the caller opened);
        // asking the tag size first would open the file twice.
        const kestrel::MP3Info info =
            file ? modMP3Info::ReadMP3Info(*file, 0, known) : modMP3Info::ReadMP3Info(FileName, 0);
        if (info.version == kestrel::MP3Info::Version::None)
            return kTypeMismatch; // no frame header: nothing to measure
        // FileSize is 32-bit: a file of 2 GiB or more overflows.
        if (info.fileSize > std::numeric_limits<std::int32_t>::max())
            return kOverflow;
        const std::string bitRate = std::to_string(info.bitRate);
        sEncoding = info.vbr ? bitRate + " Kbit (VBR)" : bitRate;
        sChannelMode = Word(kChannelModes, info.channelMode);
        bCopyrighted = info.copyrighted;
        bCRCProtection = info.crcProtection;
        sEmphasis = Word(kEmphases, info.emphasis);
        dAudio = info.samplingRate;
        sLayer = std::to_string(info.layer);
        dLength = static_cast<double>(info.seconds);
        sVersion = Word(kVersions, info.version);
        bOriginal = info.original;
        lFileSize = static_cast<std::int32_t>(info.fileSize);
        dLengthMs = static_cast<double>(info.lengthMs);
        sEncoder = info.encoder;
        recMP3Info = info;
        return 0;
    } catch (const Error& e) {
        ClearMP3Info();
        return e.number();
    } catch (const std::exception&) {
        ClearMP3Info();
        return kDeviceIOError;
    }
}

kestrel::MP3Info ID3Tag::MP3Info() const
{
    return state_->recMP3Info;
}

} // namespace kestrel
