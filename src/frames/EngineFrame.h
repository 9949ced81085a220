#pragma once

#include <cstdint>
#include <string>

#include <taglib/id3v2frame.h>
#include <taglib/tbytevector.h>

// What the two halves of the engine share: the frame handle behind
// engine::Frame and the makings of frames of our own.
namespace kestrel::engine {

class Frame {
public:
    TagLib::ID3v2::Frame* frame = nullptr;
    unsigned saveVersion = 3; // the ID3v2 version that the tag is written in
    std::string name;         // the id that the frame crosses the boundary with
};

// The complete data of a frame of our own making: an ID3v2.4 header
// (TagLib parses new frames as 2.4) and the fields.
TagLib::ByteVector FrameData(const std::string& frameName, const TagLib::ByteVector& fields);

// A play counter holds at least four bytes, big-endian.
TagLib::ByteVector CounterBytes(std::uint64_t count);

} // namespace kestrel::engine
