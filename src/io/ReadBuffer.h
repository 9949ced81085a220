#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <memory>

namespace kestrel::modID3 {

// A buffer of `size` bytes for one read of a tag, which the tag's document
// and the views of it share. Once the last of them lets it go, it becomes
// the spare of that thread, and the next read takes it: a tag with a
// picture of a megabyte is read into memory that was already touched, as
// fresh memory costs a page fault for every 4 KiB, more than the copy
// itself. Buffers above a few megabytes are not kept. What it holds when
// handed out is unspecified.
std::shared_ptr<ByteString> NewReadBuffer(std::size_t size);

} // namespace kestrel::modID3
