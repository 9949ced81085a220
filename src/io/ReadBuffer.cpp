#include "io/ReadBuffer.h"

namespace kestrel::modID3 {

namespace {

constexpr std::size_t kLargestSpare = 8 << 20;

// Plain values, readable while the thread ends: a buffer let go after the
// owner below freed the spare is freed too.
thread_local ByteString* spare = nullptr;
thread_local bool ended = false;

struct SpareOwner {
    ~SpareOwner()
    {
        delete spare;
        spare = nullptr;
        ended = true;
    }
};
thread_local SpareOwner owner;

void GiveBack(ByteString* bytes)
{
    if (!ended && !spare && bytes->capacity() <= kLargestSpare) {
        (void)owner; // frees the spare when the thread ends
        spare = bytes;
        return;
    }
    delete bytes;
}

} // namespace

std::shared_ptr<ByteString> NewReadBuffer(std::size_t size)
{
    ByteString* bytes = spare ? spare : new ByteString();
    spare = nullptr;
    // Growing writes zeros over the new part only; shrinking writes nothing.
    bytes->resize(size);
    return std::shared_ptr<ByteString>(bytes, GiveBack);
}

} // namespace kestrel::modID3
