#pragma once

#include <string>

namespace kestrel::modMP3Info {

// What ReadMP3Info found, as texts, one per MPEG property of ID3Tag. Numbers
// are decimal ("44100"), flags "True" or "False"; a field stays empty when
// the window held no frame header, and Encoder when there is no LAME tag.
struct MP3HeaderInfo {
    std::string Encoding;
    std::string ChannelMode;
    std::string Copyrighted;
    std::string CRCProtection;
    std::string Emphasis;
    std::string Audio;
    std::string Layer;
    std::string Length;
    std::string Version;
    std::string Original;
    std::string FileSize;
    std::string LengthMs;
    std::string Encoder;
};

} // namespace kestrel::modMP3Info
