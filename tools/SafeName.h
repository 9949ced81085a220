#pragma once

#include <cstddef>
#include <string>

namespace kestrel::tool {

// A tag text as one folder or file name: every control character (C0, DEL,
// and C1, which in UTF-8 is U+0080..U+009F), "/" and what FAT, NTFS and SMB
// shares refuse (\ : * ? " < > |) becomes "_"; the name neither starts nor
// ends with a space or a dot (so it is never "." or ".."), is cut to
// `limit` bytes at a character boundary, a device name of Windows ("CON",
// "nul", "COM1" ...) gets "_" in front, and an empty name becomes "_".
std::string SafeName(const std::string& text, std::size_t limit = 250);

} // namespace kestrel::tool
