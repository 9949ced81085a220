#pragma once

#include <string>
#include <vector>

namespace kestrel::tool {

// A file that a killed write left behind.
struct Leftover {
    enum class Kind {
        NewFile,  // ".NAME.kestrel-XXXXXX" beside a song: a new file never renamed
        TagCopy,  // "ID3XXXXXX" in the temporary folder: the tag copy of an older Kestrel
        CopyBack, // ".kestrel-redo-INODE": the record of a write cut short, still to be finished
    };
    std::string path;
    Kind kind;
};

// The leftovers in the folders (and, when recursive, the folders below
// them, links to folders not followed) and in the temporary folder.
std::vector<Leftover> FindLeftovers(const std::vector<std::string>& folders, bool recursive);

enum class CleanOutcome {
    Removed,  // deleted
    Finished, // the copy back it held was carried out, and it is gone
    InUse,    // a live process holds it, or it is too recent to tell: kept
    Failed,   // message says why
};

// Removes a new file or a tag copy, or finishes a copy back, never touching
// a file that a live process holds open or locks, nor one changed in the
// last minutes (an older Kestrel closed its files between steps).
CleanOutcome CleanLeftover(const Leftover& leftover, bool dryRun, std::string& message);

} // namespace kestrel::tool
