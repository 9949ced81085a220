#pragma once

#include <kestrel/ByteView.h>

#include <string>

namespace kestrel::tool {

// The SHA-256 digest of the bytes as 64 lower-case hex digits (OpenSSL's).
std::string Sha256Hex(const ByteView& bytes);

} // namespace kestrel::tool
