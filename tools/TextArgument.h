#pragma once

#include <string>

namespace kestrel::tool {

// The UTF-8 text of a file named on the command line, or of standard input
// for "-", for an option such as --lyrics. The file is read as a
// RegularFile (no FIFO or device); at most 16 MiB; a leading byte order
// mark is dropped. Throws
// CLI::ValidationError for the option named when it cannot be read or is
// no UTF-8 text.
std::string ReadTextArgument(const std::string& option, const std::string& name);
// The same without the check for UTF-8, for a reader that names the line
// where the text goes wrong.
std::string ReadArgumentBytes(const std::string& option, const std::string& name);

} // namespace kestrel::tool
