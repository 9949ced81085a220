#pragma once

#include <kestrel/Value.h>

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
    std::vector<ByteString> texts;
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
