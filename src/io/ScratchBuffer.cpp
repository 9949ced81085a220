#include "io/ScratchBuffer.h"

#include <utility>

namespace kestrel {

namespace {

constexpr std::size_t kLargestKept = std::size_t{8} << 20;

ByteString& Spare()
{
    thread_local ByteString spare;
    return spare;
}

} // namespace

ScratchBuffer::ScratchBuffer() : bytes_(std::exchange(Spare(), ByteString())) {}

ScratchBuffer::~ScratchBuffer()
{
    if (bytes_.capacity() <= kLargestKept && bytes_.capacity() > Spare().capacity())
        Spare() = std::move(bytes_);
}

std::span<std::uint8_t> ScratchBuffer::resize(std::size_t size)
{
    // Grown, never shrunk: the bytes beyond `size` are left as they are
    // rather than cleared.
    if (bytes_.size() < size)
        bytes_.resize(size);
    size_ = size;
    return {bytes_.data(), size};
}

} // namespace kestrel
