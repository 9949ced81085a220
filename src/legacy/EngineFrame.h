#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "legacy/TagEngine.h"
#include "id3v2/Frame.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"

// What the two halves of the engine share: the frame handle of the field
// access (FrameFields.cpp) and of the linked tag (LinkedTag.cpp).
namespace kestrel::engine {

class Frame {
public:
    std::string name;       // the id that the frame crosses the boundary with
    std::string id;         // the four-character id a rendered frame gets
    std::uint8_t major = 3; // the version that the tag is written in
    // The frame as the tag holds it; nullptr for a new frame.
    const id3v2::Frame* source = nullptr;
    const id3v2::FrameLayout* layout = nullptr;
    // The fields, once read; nothing when the content does not parse by the
    // layout (or cannot be read at all), so the frame reads as empty.
    mutable std::optional<id3v2::FrameBody> body;
    mutable bool parsed = false;
    // The data field lives in body.data rather than in the source's bytes.
    bool ownsData = false;
    // A field was written: the frame is rendered instead of copied.
    bool changed = false;
    bool attached = false;
};

// The fields of the frame, parsed on first use (the data field left in the
// source's bytes); nullptr when it has none.
const id3v2::FrameBody* BodyOf(const Frame& frame);
// The data field's bytes, wherever they are.
std::span<const std::uint8_t> DataOf(const Frame& frame);
// "image/jpeg" for the "JPG" of an ID3v2.2 picture.
std::string MimeTypeOfImageFormat(const std::string& format);
// The fields for writing; a frame whose content did not parse starts anew.
id3v2::FrameBody& WritableBody(Frame& frame);

// A new frame of that id, of the version the tag is written in.
using NewFrameFunction = std::function<Frame&(const std::string& id)>;
// The frames of a tag of version `from` (2.2 counts as 2.3), in tag order,
// brought to version `to` (3 or 4): TYER, TDAT and TIME become TDRC, TORY
// TDOR, IPLS TIPL, and back; frames without a form in the target version
// leave `order`. Unchanged frames keep their content; what changes form is
// rendered anew. Gives the ids of the frames dropped.
std::vector<std::string> ConvertFrames(std::vector<Frame*>& order, const NewFrameFunction& newFrame, std::uint8_t from,
                                       std::uint8_t to);
// Whether a tag of version `major` (3 or 4) holds a frame of this id as it
// is: false for those that a conversion to that version changes in form
// (TDRC in 2.3, TYER in 2.4 ...) or drops (TDRL in 2.3, RVAD in 2.4 ...).
bool HasFormIn(std::uint8_t major, const std::string& id);

} // namespace kestrel::engine
