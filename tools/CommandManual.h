#pragma once

#include <CLI/CLI.hpp>

namespace kestrel::tool {

// The tool's manual: what each command does, in words, as the footer of its
// help ("kestrel help set"), from which help2man makes the man page. The
// commands must be added to `root` first.
void AddManual(CLI::App& root);

} // namespace kestrel::tool
