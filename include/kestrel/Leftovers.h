#pragma once

#include <string>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup writing
/// @{

/// What a write that was killed can leave behind. Kestrel's writes make
/// their new files locked and beside the song, so a kill leaves them there;
/// a write cut short in the middle of changing a file in place leaves the
/// record that finishes it (the next write of the file does, too).
struct Leftover {
    /// What the leftover is.
    enum class Kind {
        NewFile,       ///< ".NAME.kestrel-XXXXXX" beside a song: a new file never renamed
        PrivateFolder, ///< a folder of that name, mode 0700, in which a write in a folder that others can write
                       /// named its new file
        TagCopy,       ///< "ID3XXXXXX" in the temporary folder: the tag copy of an older Kestrel
        Record,        ///< ".kestrel-redo-INODE": the record of a write cut short, still to be finished
    };
    std::string path; ///< its path, the folder named joined with its name
    Kind kind;        ///< what it is
};

/// The leftovers in the folders (and, when recursive, the folders below
/// them, links to folders not followed) and in the temporary folder ($TMPDIR,
/// else /tmp). A record is listed whatever kind of file it is, to be refused.
/// Never fails: a folder that cannot be read lists nothing.
KESTREL_API std::vector<Leftover> FindLeftovers(const std::vector<std::string>& folders, bool recursive);

/// What CleanLeftover did (or, in a dry run, would do).
enum class CleanOutcome {
    Removed,  ///< deleted (a private folder with the new files in it)
    Finished, ///< the write that the record describes was carried out, and the record is gone
    InUse,    ///< a live process holds it, or it is too recent to tell: kept
    Failed,   ///< left as it is; the message says why
};

/// Removes a new file, a private folder or a tag copy, or finishes the write
/// of a record, never touching a file or folder that another process holds
/// open or locks, nor one changed in the last minutes (an older Kestrel
/// closed its files between steps). A private folder goes only with all it
/// holds, and only when that is nothing but unused new files. A record is
/// finished only under the rules by which a write follows one (its owner,
/// its mode, the file it names: see PendingCopy in <kestrel/ID3Tag.h>);
/// another is left, and the message says why. With `dryRun` nothing is
/// changed, and the outcome is the one the call would have.
KESTREL_API CleanOutcome CleanLeftover(const Leftover& leftover, bool dryRun, std::string& message);

/// @}

} // namespace kestrel
