#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "id3v2/FrameBody.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/FrameLayout.h"

namespace kestrel::id3v2 {

// One frame inside a CHAP or CTOC. Its body is read by its layout, one
// level deep: the embedded frames of an embedded CHAP stay bytes.
struct EmbeddedFrame {
    FrameHeader header;
    std::span<const std::uint8_t> content; // the body after the header
    const FrameLayout* layout = nullptr;
    // Nothing for a kind without a layout, a flagged frame (compressed,
    // encrypted, grouped: chapters never need them) and a body that does
    // not parse.
    std::optional<FrameBody> body;
};

// The frames that a CHAP or CTOC of a tag of version `major` embeds, in
// order, up to padding or bytes that are no frame. Writers differ on the
// sizes inside a 2.4 chapter: syncsafe ones are taken unless only plain
// ones reach the end.
std::vector<EmbeddedFrame> ParseEmbeddedFrames(std::span<const std::uint8_t> bytes, std::uint8_t major);

// The embedded frames made fit for a tag of version `to`: headers in its
// size form, texts in its encodings (ID3v2.3 has only ISO-8859-1 and
// UTF-16). A frame that cannot be carried over (flagged, or of a kind the
// version lacks) is left out.
ByteString EmbeddedFramesFor(std::span<const std::uint8_t> bytes, std::uint8_t from, std::uint8_t to);

// Whether a body needs changing to be written into a tag of version `to`:
// an encoding that the version lacks, or embedded frames.
bool NeedsVersionChange(const FrameLayout& layout, const FrameBody& body, std::uint8_t to);

// The body made fit for a tag of version `to` (see EmbeddedFramesFor); its
// texts are rendered anew in an encoding that version has.
void BringToVersion(const FrameLayout& layout, FrameBody& body, std::uint8_t from, std::uint8_t to);

} // namespace kestrel::id3v2
