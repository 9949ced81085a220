#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// Everything that `show` reports about one file, read through the library.
struct FileTags {
    struct V1 {
        std::string title, artist, album, year, comment;
        int track = 0;
        int genre = 0;
        std::string genreName;
    };
    struct Frame {
        std::string name, title;
        Value value;
    };
    struct Picture {
        std::string mimeType, description;
        std::int32_t size = 0;
    };
    struct Comment {
        std::string description, text;
    };
    struct V2 {
        std::vector<Frame> frames;
        std::vector<Picture> pictures; // 1-based positions as in the collection
        std::vector<Comment> comments;
        std::string tempo, mood, situation, preference;
    };
    struct Mpeg {
        std::string version, layer, channelMode, emphasis;
        int bitRate = 0; // kbit/s; the average one for a VBR file
        bool vbr = false;
        double samplingRate = 0;
        double length = 0; // whole seconds
        std::int32_t size = 0;
        bool crc = false, copyrighted = false, original = false;
        double lengthMs = 0; // without the encoder's delay and padding
        std::string encoder; // of the LAME tag; empty without one
    };

    std::string file;
    std::optional<V1> v1;    // absent: no trailer
    bool v1TooShort = false; // the file is too short to hold a trailer
    std::optional<V2> v2;    // absent: no ID3v2 tag
    std::optional<Mpeg> mpeg;
    std::int32_t mpegCode = 0; // the analysis' result code when mpeg is absent
};

// Reads both tags and the MPEG audio properties of a file. Returns 0, or the
// error number that made the file unreadable; a file without tags or
// without an MPEG audio frame is no error.
std::int32_t ReadFileTags(ID3Tag& tag, const std::string& file, FileTags& out);

// "m:ss" for whole seconds.
std::string LengthText(double seconds);

} // namespace kestrel::tool
