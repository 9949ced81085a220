#pragma once

#include <string>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup writing
/// @{

/// Every write follows a symbolic link on the way to its file (the file's own
/// name and every folder of the path) only when the link is owned by the
/// caller or by root, or when nobody but those two can write the folder that
/// holds it (its mode bits and POSIX ACL), whatever the kernel's
/// protected_symlinks says; otherwise the write fails with error 70 naming
/// the link, and nothing is written.
///
/// This tells a client that walks folders itself whether a name found there
/// passes that rule before it works on the name: it throws kestrel::Error 70
/// naming the first link that would not be followed. A name that leads
/// nowhere is left to the operation on it to report.
KESTREL_API void CheckSymbolicLinks(const std::string& FileName);

/// @}

} // namespace kestrel
