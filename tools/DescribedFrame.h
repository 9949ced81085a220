#pragma once

#include <compare>
#include <string>
#include <vector>

namespace kestrel {
class FramesV2;
class ID3Tag;
} // namespace kestrel

namespace kestrel::tool {

// A frame that the tag object reaches one by one rather than by its
// catalogue name: TXXX and WXXX by description, USLT by description and
// language (a tag may hold several of each), and the frames outside the
// catalogue by their own id (TSOP, TDRL, GRP1 ...).
struct DescribedFrame {
    std::string id;
    std::string description;
    std::string language; // USLT only

    auto operator<=>(const DescribedFrame&) const = default;

    // How a dry run names it: TXXX "replaygain_track_gain", USLT eng "", TSOP.
    std::string Label() const;
    // Its text in the tag object, pending changes included; empty when
    // there is none.
    std::string ReadFrom(const ID3Tag& tag) const;
    // Gives the tag object the text as a pending change; an empty text
    // removes the frame.
    void WriteTo(ID3Tag& tag, const std::string& text) const;
};

// The frames of that sort in a tag's listing, in tag order, each once. An
// ID3v2.2 id counts as its 2.3 form. Left out: TDRC, the year of a 2.4 tag,
// which the catalogue reaches as TYER, and frames kept as raw bytes.
std::vector<DescribedFrame> DescribedFrames(const FramesV2& frames);

} // namespace kestrel::tool
