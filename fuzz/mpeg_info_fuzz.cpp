// Any bytes as an MP3 file through the MPEG analysis, alone and in the
// combined reads that take it with the ID3v1 trailer and the ID3v2 tag.
// None may crash, hang or read out of bounds; all give the analysis' result
// and the same properties: those of a stream, within the ranges of the
// format, or the reset values with the code of a stream that cannot be
// measured (no frame header, no bit rate, an overflow).
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/MP3Info.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "WriteInput.h"

namespace {

using Properties = std::tuple<std::string, std::string, std::string, double, std::string, bool, bool, bool, std::string,
                              double, std::int32_t, double, std::string>;

Properties PropertiesOf(const kestrel::ID3Tag& tag)
{
    return {tag.Version(),       tag.Layer(),       tag.Encoding(), tag.Audio(),    tag.ChannelMode(),
            tag.CRCProtection(), tag.Copyrighted(), tag.Original(), tag.Emphasis(), tag.Length(),
            tag.FileSize(),      tag.LengthMs(),    tag.Encoder()};
}

bool Digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "128", or "190 Kbit (VBR)".
bool BitRateText(const std::string& text)
{
    const std::string vbr = " Kbit (VBR)";
    if (text.size() > vbr.size() && text.compare(text.size() - vbr.size(), vbr.size(), vbr) == 0)
        return Digits(text.substr(0, text.size() - vbr.size()));
    return Digits(text);
}

bool Printable(const std::string& text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool Sane(const kestrel::ID3Tag& tag, std::size_t size)
{
    static const std::set<std::string> versions = {"1.0", "2.0", "2.5"};
    static const std::set<std::string> layers = {"1", "2", "3"};
    static const std::set<double> rates = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
    static const std::set<std::string> modes = {"Stereo", "Joint Stereo", "2 Channel", "Mono"};
    static const std::set<std::string> emphases = {"None", "50/15 microsec", "invalid", "CITT j. 17"};
    const double length = tag.Length();
    const double lengthMs = tag.LengthMs();
    // The exact length leaves out the encoder's gap and rounds to the millisecond.
    return versions.count(tag.Version()) && layers.count(tag.Layer()) && rates.count(tag.Audio()) &&
           modes.count(tag.ChannelMode()) && emphases.count(tag.Emphasis()) && BitRateText(tag.Encoding()) &&
           std::isfinite(length) && length >= 0 && length == std::floor(length) && std::isfinite(lengthMs) &&
           lengthMs >= 0 && lengthMs <= (length + 1) * 1000 && tag.FileSize() == static_cast<std::int32_t>(size) &&
           tag.Encoder().size() <= 9 && Printable(tag.Encoder());
}

// The record holds what the members give, in numbers, and where the audio
// lies in the file.
bool RecordAgrees(const kestrel::ID3Tag& tag, std::size_t size)
{
    const kestrel::MP3Info info = tag.MP3Info();
    const std::string bitRate = std::to_string(info.bitRate);
    return info.version != kestrel::MP3Info::Version::None &&
           tag.Encoding() == (info.vbr ? bitRate + " Kbit (VBR)" : bitRate) && info.samplingRate == tag.Audio() &&
           info.seconds == tag.Length() && info.lengthMs == tag.LengthMs() && std::isfinite(info.length) &&
           std::abs(info.length * 1000 - static_cast<double>(info.lengthMs)) <= 0.5001 &&
           info.fileSize == static_cast<std::int64_t>(size) && info.audioStart <= info.audioEnd &&
           info.audioEnd <= info.fileSize && info.encoder == tag.Encoder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& name = InputFile();
    if (!WriteInput(name, data, size))
        return 0;

    kestrel::ID3Tag alone;
    const std::int32_t result = alone.GetMP3Info(name);
    const Properties properties = PropertiesOf(alone);
    if (result == 0 ? !Sane(alone, size) || !RecordAgrees(alone, size)
                    : properties != PropertiesOf(kestrel::ID3Tag()) ||
                          alone.MP3Info().version != kestrel::MP3Info::Version::None)
        std::abort();
    if (result != 0 && result != kestrel::kTypeMismatch && result != kestrel::kDivisionByZero &&
        result != kestrel::kOverflow)
        std::abort(); // a file error on a regular file that can be read

    kestrel::ID3Tag withTrailer;
    if (withTrailer.GetID3v1Tag(name, true) != result || PropertiesOf(withTrailer) != properties)
        std::abort();
    kestrel::ID3Tag withBoth;
    if (withBoth.GetID3v1v2Tag(name, true) != result || PropertiesOf(withBoth) != properties)
        std::abort();
    return 0;
}
