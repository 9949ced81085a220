#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/ID3Tag.h>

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

// A song whose tag holds the frames, read by `tag`. An update writes the
// pending edits; the file then shows which frames it carried over as they
// were made (Kept) and which it wrote anew.
struct MarkedSong {
    explicit MarkedSong(std::vector<MarkedFrame> made);
    std::int32_t Update() { return tag.UpdateID3v2Tag(file); }
    bool Kept(std::size_t index) const { return HoldsAsMade(file, frames.at(index)); }

    TempDir dir;
    std::string file = dir.file("song.mp3");
    std::vector<MarkedFrame> frames;
    ID3Tag tag;
};

// What a fresh read of the file finds: the ids of the ID3v2 frames in tag
// order, the comments' texts and the pictures' descriptions in item order.
std::vector<std::string> FrameIDs(const std::string& file);
// "ID:description" for frames that have a description, else the id.
std::vector<std::string> DescribedFrames(const std::string& file);
std::vector<std::string> CommentTexts(const std::string& file);
std::vector<std::string> PictureDescriptions(const std::string& file);

} // namespace kestrel::test
