#include "id3v2/Compression.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace kestrel::id3v2 {

namespace {

// Text compresses about tenfold, pictures hardly at all: 64 times the
// compressed size (and 64 KiB for tiny frames) leaves room for every real
// frame and none for a bomb.
constexpr std::size_t kRatio = 64;
constexpr std::size_t kFloor = std::size_t{1} << 16;
constexpr std::size_t kCeiling = std::size_t{64} << 20;

class InflateStream {
public:
    InflateStream() { ok_ = inflateInit(&stream_) == Z_OK; }
    ~InflateStream()
    {
        if (ok_)
            inflateEnd(&stream_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ok() const { return ok_; }
    z_stream& get() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

} // namespace

std::size_t InflateLimit(std::size_t compressedSize)
{
    if (compressedSize > kCeiling / kRatio)
        return kCeiling;
    return std::max(kFloor, compressedSize * kRatio);
}

std::optional<ByteString> Inflate(std::span<const std::uint8_t> compressed, std::size_t declaredSize)
{
    if (declaredSize > InflateLimit(compressed.size()) || compressed.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    InflateStream inflater;
    if (!inflater.ok())
        return std::nullopt;
    // One byte more than declared tells a frame that inflates past its size.
    ByteString out(declaredSize + 1);
    z_stream& stream = inflater.get();
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END || stream.total_out > declaredSize)
        return std::nullopt;
    out.resize(stream.total_out);
    return out;
}

std::optional<ByteString> InflateToStreamEnd(std::span<const std::uint8_t> compressed)
{
    const std::size_t limit = InflateLimit(compressed.size());
    if (compressed.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    InflateStream inflater;
    if (!inflater.ok())
        return std::nullopt;
    z_stream& stream = inflater.get();
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // The buffer grows as the stream needs it, never past the limit: a bomb
    // stops there, unfinished.
    ByteString out(std::min(limit, std::max(kFloor, compressed.size() * 4)));
    for (;;) {
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            out.resize(stream.total_out);
            return out;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return std::nullopt;
        if (stream.avail_out != 0 || out.size() == limit)
            return std::nullopt; // input ended before the stream did, or the limit is reached
        out.resize(std::min(limit, out.size() * 2));
    }
}

} // namespace kestrel::id3v2
