#pragma once

#include <string>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup writing
/// @{

/// Moves the file `from` to the name `to`, never over a file that is there,
/// so that a kill at any moment leaves the file under one name or the other,
/// whole. Within one file system that is a rename. Across file systems the
/// file is copied to `to`, created anew (O_EXCL): its data, holes kept, its
/// mode, its owner and extended attributes where the process may give them,
/// its access and modification times; the copy and its folder are flushed
/// before the source is removed. On any failure the new name is removed and
/// the source stays as it was. A symbolic link or special file moves only
/// within a file system. Throws kestrel::Error, whose text names the file
/// and says why (75 for a name that is taken).
KESTREL_API void MoveFile(const std::string& from, const std::string& to);

/// @}

} // namespace kestrel
