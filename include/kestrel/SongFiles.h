#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup reading
/// @{

/// A name to read as a song. A non-zero error means that the name cannot be
/// taken as a file at all (a folder not walked, a folder that cannot be
/// read, a link against the rule of <kestrel/SymbolicLinks.h>); the message
/// says why.
struct SongFile {
    /// A name with its error number (0: none) and the text that says why.
    explicit SongFile(std::string name, std::int32_t number = 0, std::string text = {})
        : path(std::move(name)), error(number), message(std::move(text))
    {
    }

    std::string path;       ///< the name as given, or a folder's name joined with an entry's
    std::int32_t error = 0; ///< 0, or the error number (kestrel::ErrorNumber) that keeps it from being read
    std::string message;    ///< why, for a non-zero error; empty otherwise
};

/// The songs that a list of names stands for, in its order. Folders are
/// walked only when recursive, depth first in name order, taking the regular
/// files whose names end in ".mp3" (any letter case) and passing over hidden
/// names (a leading dot); links to folders are not followed, so a loop of
/// links cannot trap the walk, and a link to a song only under the rule of
/// CheckSymbolicLinks: another one is kept with error 70 naming it. A folder
/// named without recursive is error 75, so is a name that is no regular file
/// (a pipe or a device, never opened). A name that does not exist, or a link
/// that leads nowhere, is kept without error: reading it reports it.
KESTREL_API std::vector<SongFile> CollectSongFiles(const std::vector<std::string>& Names, bool Recursive);

/// @}

} // namespace kestrel
