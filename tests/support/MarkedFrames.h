#pragma once

#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// Frames of a song's tag made so that the file after an update shows which
// frames the update carried over and which it wrote anew: each has the
// file-alter-preservation flag of ID3v2.3, which a frame carried over keeps
// (byte for byte) and a frame rendered from its fields does not.
struct MarkedFrame {
    std::string id;
    Bytes body;
};

// An ID3v2.3 tag of the frames, each flagged, with padding, before a few
// MPEG frames and an ID3v1 trailer.
void WriteMarkedSong(const std::string& file, const std::vector<MarkedFrame>& frames);
// The frame's bytes as WriteMarkedSong puts them into the tag.
Bytes MarkedFrameBytes(const MarkedFrame& frame);
// True when the file's ID3v2 tag holds the frame as WriteMarkedSong made it.
bool HoldsAsMade(const std::string& file, const MarkedFrame& frame);

// What a fresh read of the file finds: the ids of the ID3v2 frames in tag
// order, the comments' texts and the pictures' descriptions in item order.
std::vector<std::string> FrameIDs(const std::string& file);
std::vector<std::string> CommentTexts(const std::string& file);
std::vector<std::string> PictureDescriptions(const std::string& file);

} // namespace kestrel::test
