#pragma once

#include "Batch.h"
#include "WriteOptions.h"

#include <kestrel/FileSnapshot.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// A change of the tag object before its ID3v2 tag is written back: no
// outcome to go on and write, or the outcome to stop with (a failure, or
// nothing to do), the file untouched.
using V2Edit = std::function<std::optional<FileOutcome>(ID3Tag& tag)>;

// Reads the file's ID3v2 tag, applies the edit and writes the tag back (an
// EditFile of the ID3v2 tag alone).
FileOutcome EditID3v2(ID3Tag& tag, const std::string& file, const WriteOptions& options, const V2Edit& edit);

} // namespace kestrel::tool
