#pragma once

#include <kestrel/ByteView.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace kestrel {

// Bytes that a read left where they are (a picture in the file), fetched
// the first time someone asks and kept from then on. The fetch throws
// kestrel::Error when it cannot give the bytes that were there at the read;
// a later call tries again.
class DeferredBytes {
public:
    using Fetch = std::function<ByteView()>;
    DeferredBytes(std::size_t size, Fetch fetch) : size_(size), fetch_(std::move(fetch)) {}
    DeferredBytes(const DeferredBytes&) = delete;
    DeferredBytes& operator=(const DeferredBytes&) = delete;

    // How many bytes there are, known without fetching them.
    std::size_t size() const { return size_; }
    ByteView bytes() const;
    // `bytes`, fetched into it first when `deferred` is set (which is then
    // let go): for holders of data that a read may have left in the file.
    static const ByteView& Settle(ByteView& bytes, std::shared_ptr<const DeferredBytes>& deferred)
    {
        if (deferred) {
            bytes = deferred->bytes();
            deferred.reset();
        }
        return bytes;
    }
    // Bytes from `offset` on, fetched when first asked.
    static std::shared_ptr<const DeferredBytes> Tail(std::shared_ptr<const DeferredBytes> whole, std::size_t offset);

private:
    std::size_t size_;
    Fetch fetch_;
    mutable std::mutex mutex_;
    mutable ByteView fetched_;
    mutable bool done_ = false;
};

} // namespace kestrel
