#include <kestrel/ID3Tag.h>

#include <kestrel/Error.h>

#include <charconv>

#include "mpeg/modMP3Info.h"

namespace kestrel {

namespace {

[[noreturn]] void ThrowTypeMismatch(const std::string& text)
{
    throw Error(kTypeMismatch, "Type mismatch: \"" + text + "\"");
}

bool ToFlag(const std::string& text)
{
    if (text == "True")
        return true;
    if (text != "False")
        ThrowTypeMismatch(text);
    return false;
}

template <typename Number> Number ToNumber(const std::string& text)
{
    Number number{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc::result_out_of_range)
        throw Error(kOverflow, "Overflow: " + text);
    if (ec != std::errc() || end != text.data() + text.size())
        ThrowTypeMismatch(text);
    return number;
}

} // namespace

std::int32_t ID3Tag::GetMP3Info(const std::string& FileName)
{
    return ReadMP3Info(nullptr, FileName);
}

std::int32_t ID3Tag::ReadMP3Info(const PosixFile* file, const std::string& FileName)
{
    ClearMP3Info();
    try {
        // ReadMP3Info skips the ID3v2 tag at the start and those after it
        // in the one open it makes (or on the file the caller opened);
        // asking the tag size first would open the file twice.
        modMP3Info::MP3HeaderInfo info;
        if (file)
            modMP3Info::ReadMP3Info(*file, info, 0);
        else
            modMP3Info::ReadMP3Info(FileName, info, 0);
        // A record without a header has an empty Copyrighted: type mismatch.
        sEncoding = info.Encoding;
        sChannelMode = info.ChannelMode;
        bCopyrighted = ToFlag(info.Copyrighted);
        bCRCProtection = ToFlag(info.CRCProtection);
        sEmphasis = info.Emphasis;
        dAudio = ToNumber<double>(info.Audio);
        sLayer = info.Layer;
        dLength = ToNumber<double>(info.Length);
        sVersion = info.Version;
        bOriginal = ToFlag(info.Original);
        // FileSize is 32-bit: a file of 2 GiB or more overflows.
        lFileSize = ToNumber<std::int32_t>(info.FileSize);
        dLengthMs = ToNumber<double>(info.LengthMs);
        sEncoder = info.Encoder;
        return 0;
    } catch (const Error& e) {
        ClearMP3Info();
        return e.number();
    } catch (const std::exception&) {
        ClearMP3Info();
        return kDeviceIOError;
    }
}

} // namespace kestrel
