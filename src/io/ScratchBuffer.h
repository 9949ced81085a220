#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrel {

// A buffer for the bytes of one read, taken from and given back to a spare
// of the calling thread. A tag with a picture of a megabyte is read into
// memory that the last read already had: fresh memory costs a page fault
// for every 4 KiB, more than the copy itself. Buffers above a few megabytes
// are not kept.
class ScratchBuffer {
public:
    ScratchBuffer();
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    // Room for `size` bytes; what it held is gone.
    std::span<std::uint8_t> resize(std::size_t size);
    std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size_}; }

private:
    ByteString bytes_;
    std::size_t size_ = 0;
};

} // namespace kestrel
