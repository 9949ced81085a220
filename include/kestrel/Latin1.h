#pragma once

#include <string>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup utilities
/// @{

/// True when every character of the UTF-8 text lies in ISO-8859-1, the code
/// page of the ID3v1 trailer and of the URLs, MIME types and languages of
/// ID3v2 frames: such a text is stored there as it stands, where any other
/// character becomes '?'. A byte that is not part of a valid UTF-8 sequence
/// counts as the ISO-8859-1 character of its value, as the library stores it.
KESTREL_API bool FitsLatin1(const std::string& Text);

/// @}

} // namespace kestrel
