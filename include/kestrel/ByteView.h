#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// A read-only view of bytes that Kestrel holds, such as a picture inside the
/// tag as it was read: no copy is made to hand it out, and the view keeps the
/// buffer it points into alive for as long as it (or a copy of it) lives, so
/// it stays valid after the tag object that gave it is gone or reads another
/// file. The bytes never change while a view shares them. Copy them out with
/// ToBytes() where a ByteString of one's own is wanted.
class KESTREL_API ByteView {
public:
    using value_type = std::uint8_t;            ///< one byte
    using const_iterator = const std::uint8_t*; ///< iterates the bytes in order

    /// An empty view.
    ByteView() = default;
    /// A view of `size` bytes at `data`, which `owner` keeps alive.
    ByteView(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size) noexcept
        : owner_(std::move(owner)), data_(data), size_(size)
    {
    }
    /// A view of a whole byte string that the view shares.
    explicit ByteView(std::shared_ptr<const ByteString> bytes) noexcept
        : data_(bytes ? bytes->data() : nullptr), size_(bytes ? bytes->size() : 0)
    {
        owner_ = std::move(bytes);
    }

    /// The first byte; nullptr for an empty view made without bytes.
    const std::uint8_t* data() const noexcept { return data_; }
    /// How many bytes the view shows.
    std::size_t size() const noexcept { return size_; }
    /// True for a view of no bytes.
    bool empty() const noexcept { return size_ == 0; }
    /// The first byte, for range-for and the algorithms.
    const_iterator begin() const noexcept { return data_; }
    /// Past the last byte.
    const_iterator end() const noexcept { return data_ ? data_ + size_ : data_; }
    /// No check of the position, as with std::vector.
    std::uint8_t operator[](std::size_t position) const noexcept { return data_[position]; }

    /// `count` bytes from `offset` (fewer where the view ends first), sharing
    /// the same buffer.
    ByteView Sub(std::size_t offset, std::size_t count = static_cast<std::size_t>(-1)) const noexcept
    {
        if (offset > size_)
            offset = size_;
        if (count > size_ - offset)
            count = size_ - offset;
        return ByteView(owner_, data_ ? data_ + offset : data_, count);
    }

    /// A copy of the bytes of one's own.
    ByteString ToBytes() const { return ByteString(begin(), end()); }

private:
    std::shared_ptr<const void> owner_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

/// @}

} // namespace kestrel
