#pragma once

#include <kestrel/Value.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "id3v2/Document.h"

namespace kestrel {

class PosixFile;

namespace engine {

// The ID3v2 tag at the start of `file` read without the data of its large
// pictures and objects (APIC, PIC, GEOB): each such frame is cut short after
// the fields before its data, its size in the bytes read saying so, and its
// whole content is read when first asked, through a new open of `name` that
// checks that the file and the frame are still as they were. Nothing (the
// caller reads the tag whole) for a tag that is not plainly laid out: tag
// unsynchronisation, an extended header, a tag that runs past the file,
// frames whose sizes do not lead from one to the next, junk after them.
// Frames with compression, unsynchronisation or encryption are read whole;
// nothing, too, for a tag without a frame to leave in the file.
struct TagInPieces {
    std::shared_ptr<ByteString> bytes;
    std::vector<id3v2::Document::Deferral> deferrals;
};
std::optional<TagInPieces> ReadTagInPieces(const PosixFile& file, const std::string& name);

} // namespace engine
} // namespace kestrel
