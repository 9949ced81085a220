#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <span>

namespace kestrel::id3v2 {

// Unsynchronisation puts a zero byte after every 0xFF that could start an
// MPEG sync (0xFF followed by a byte of 0xE0 or more) and after every 0xFF
// followed by zero, so that no tag byte looks like audio to old players.

// Every 0xFF 0x00 becomes 0xFF.
ByteString Resynchronise(std::span<const std::uint8_t> bytes);
ByteString Unsynchronise(std::span<const std::uint8_t> bytes);

} // namespace kestrel::id3v2
