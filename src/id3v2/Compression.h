#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrel::id3v2 {

// Compressed frames hold zlib data with their inflated size beside it.
// Inflating is bounded: nothing when the data is bad, inflates past the
// declared size, or declares more than a real frame compresses to (a
// zlib bomb of 65 KB that would become 64 MB); such a frame stays as the
// file holds it and reads as empty.
std::optional<ByteString> Inflate(std::span<const std::uint8_t> compressed, std::size_t declaredSize);

// The same without a declared size, for a frame whose declared size is
// wrong: the data is inflated to the end of its stream, within the same
// bound; nothing when the stream does not end there.
std::optional<ByteString> InflateToStreamEnd(std::span<const std::uint8_t> compressed);

// The largest inflated size accepted for so many compressed bytes.
std::size_t InflateLimit(std::size_t compressedSize);

} // namespace kestrel::id3v2
