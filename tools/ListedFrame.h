#pragma once

#include <kestrel/FileSnapshot.h>

#include <string>

namespace kestrel {
class FrameV2;
}

namespace kestrel::tool {

// The name that the frame's kind goes by in the catalogue: the name that
// GetFrameV2 takes for it, else its id.
std::string CatalogueName(const FileSnapshot::Frame& frame);

// The kind of a listed frame in words; nullptr for a kind the tool does not
// know.
const char* ListedTitle(const FileSnapshot::Frame& frame);

// True when the frame's fields include this one.
bool HasField(const FileSnapshot::Frame& frame, FileSnapshot::Field field);

// The identifier of a UFID frame when it is printable ASCII, as MusicBrainz
// ids are; empty otherwise.
std::string Identifier(const FrameV2& frame);

} // namespace kestrel::tool
