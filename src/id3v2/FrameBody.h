#pragma once

#include <kestrel/Value.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "id3v2/FrameLayout.h"

namespace kestrel::id3v2 {

// How the strings of a parsed body were written. A body rendered again
// keeps this form where its new texts allow: a text of the same length then
// changes only its own bytes, and the frame keeps its size.
struct TextForm {
    std::uint8_t encoding = 0;     // the encoding byte as read
    std::size_t trailingZeros = 0; // zero bytes after the last text or the URL
    // Each string's bytes as read, without its terminator: an unchanged
    // string is written back as it was (a UTF-16 one without a mark, say),
    // and the first mark gives the byte order of the strings written anew.
    ByteString description;
    std::vector<ByteString> texts; // the texts, or SYLT's timed texts
    ByteString fileName;
    ByteString seller;
    // OWNE's seller runs to the end: whether a terminator ended it.
    bool sellerTerminated = true;
    // A COMR without a logo leaves out its MIME type as well.
    bool withoutLogo = false;
};

// One text of SYLT and its time, in the frame's time format.
struct SyncedText {
    std::uint32_t time = 0;
    std::string text;
};

// One channel of RVA2: its type (1 master volume, 2 front right, ...), the
// adjustment in 1/512 dB and the peak volume in peakBits bits.
struct VolumeChannel {
    std::uint8_t type = 0;
    std::int16_t adjustment = 0;
    std::uint8_t peakBits = 0;
    ByteString peak; // (peakBits + 7) / 8 bytes, big-endian
};

// The fields of one frame body, decoded; a frame kind fills those that its
// layout names. Texts are UTF-8.
struct FrameBody {
    std::uint8_t encoding = 0;
    std::string language; // the three bytes, as ISO-8859-1 text
    std::string description;
    std::vector<std::string> texts; // one for Text, each string for TextList
    std::string url;
    std::string owner;    // owner of UFID and PRIV, email of POPM
    std::string mimeType; // MIME type, or a 2.2 image format
    std::uint8_t pictureType = 0;
    std::uint8_t rating = 0;
    std::optional<std::uint64_t> counter;
    ByteString data;
    std::string fileName; // GEOB
    std::uint8_t timeFormat = 0;
    std::uint8_t contentType = 0;
    std::vector<SyncedText> synced;
    std::vector<VolumeChannel> channels;
    std::uint8_t symbol = 0;        // ENCR's method, GRID's and SIGN's group
    std::uint8_t interpolation = 0; // EQU2
    std::string linkedId;           // LINK
    std::string price;              // OWNE, COMR
    std::string date;               // OWNE, COMR: YYYYMMDD
    std::uint8_t receivedAs = 0;    // COMR
    std::string seller;             // OWNE, COMR
    std::uint16_t previewStart = 0; // AENC
    std::uint16_t previewLength = 0;
    std::string elementId; // CHAP, CTOC
    // CHAP: start and end time in ms, start and end byte offset (0xFFFFFFFF unused).
    std::array<std::uint32_t, 4> chapterTimes{};
    std::uint8_t tocFlags = 0; // CTOC
    std::vector<std::string> childIds;
    // The embedded frames of CHAP and CTOC, headers and all, as the tag's
    // version writes them.
    ByteString embedded;
    // Where the data field begins in the parsed bytes: a caller that parses
    // without copying the data (a picture, say) takes it from there.
    std::size_t dataOffset = 0;
    // Set by ParseBody for a layout with text or a URL; a new body has none
    // and is written in the plain form (no terminator after the last text).
    std::optional<TextForm> form;
};

// Nothing when the bytes do not make a body of that layout (an unknown
// encoding, a field cut short): such a frame is kept as raw bytes.
std::optional<FrameBody> ParseBody(const FrameLayout& layout, std::span<const std::uint8_t> bytes,
                                   bool copyData = true);
// The body in the encoding it names, made writable for the version.
ByteString RenderBody(const FrameLayout& layout, const FrameBody& body, std::uint8_t major);

} // namespace kestrel::id3v2
