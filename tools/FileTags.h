#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
class FramesV2;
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
    // A frame's value as GetFrameV2 gives it by its catalogue name.
    struct NamedFrame {
        std::string name, title;
        Value value;
    };
    struct Picture {
        std::string mimeType, description;
        std::int32_t size = 0;
        std::uint8_t type = 0;
    };
    struct Comment {
        std::string language, description, text;
    };
    struct V2 {
        int version = 0; // 2, 3 or 4
        // Every frame in tag order, as the read listed it (V2Read::Listing).
        std::shared_ptr<const FramesV2> frames;
        std::vector<NamedFrame> named; // the non-empty values by name (V2Read::ByName)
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
    // What the tag reads found beside the file (ID3Tag::PendingCopy):
    // a write cut short, or a record not acted on; empty when nothing.
    std::string pendingCopy;
};

// What of the ID3v2 tag goes into FileTags::V2: nothing (out.v2 stays empty,
// for a caller that takes the frames from the tag object itself), the
// frames as the tag lists them, or the values by catalogue name.
enum class V2Read { None, Listing, ByName };

// Reads both tags and the MPEG audio properties of a file. Returns 0, or the
// error number that made the file unreadable; a file without tags or
// without an MPEG audio frame is no error.
std::int32_t ReadFileTags(ID3Tag& tag, const std::string& file, FileTags& out, V2Read v2 = V2Read::Listing);

// "m:ss.hh" for milliseconds, the hundredths rounded.
std::string LengthText(double milliseconds);

} // namespace kestrel::tool
