#pragma once

#include <kestrel/Value.h>

#include <optional>
#include <string>

namespace kestrel::codepage {

// The bytes of a field that the library read as ISO-8859-1, from the
// UTF-8 text it gave; nothing for a text with a character past U+00FF.
std::optional<ByteString> Latin1Bytes(const std::string& text);

} // namespace kestrel::codepage
