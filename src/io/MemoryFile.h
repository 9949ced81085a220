#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "io/PosixFile.h"

namespace kestrel {

// An anonymous file in memory (memfd) that holds a copy of `bytes`, open
// for reading and writing: the readers of tags and audio, which work on
// open files, then read bytes that a client holds. It has no name in any
// folder, so nothing done through it reaches a file on disk; `name` is for
// messages only. Throws kestrel::Error where the memory cannot be had.
PosixFile MemoryFile(std::span<const std::uint8_t> bytes, const std::string& name);

} // namespace kestrel
