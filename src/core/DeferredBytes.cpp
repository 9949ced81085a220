#include "core/DeferredBytes.h"

#include <kestrel/Error.h>

namespace kestrel {

ByteView DeferredBytes::bytes() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!done_) {
        ByteView got = fetch_();
        // A fetch that gives another length than the read saw is no fetch
        // of those bytes.
        if (got.size() != size_)
            throw Error(kDeviceIOError, "Device I/O error: the data left in the file has another length now");
        fetched_ = std::move(got);
        done_ = true;
    }
    return fetched_;
}

std::shared_ptr<const DeferredBytes> DeferredBytes::Tail(std::shared_ptr<const DeferredBytes> whole, std::size_t offset)
{
    if (offset > whole->size())
        offset = whole->size();
    const std::size_t size = whole->size() - offset;
    return std::make_shared<const DeferredBytes>(
        size, [whole = std::move(whole), offset] { return whole->bytes().Sub(offset); });
}

} // namespace kestrel
