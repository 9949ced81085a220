/*
 * Converts the trailer between raw bytes and fields by moving one pointer through them, so both
 * directions must name the fields in the same order.
 */
#include "id3v1/ID3v1Record.h"

#include <algorithm>

namespace kestrel {

namespace {

// The width comes from the array type, so resizing a field shifts everything behind it.
template <std::size_t N> const char* Take(const char* in, std::array<char, N>& field)
{
    std::copy_n(in, N, field.begin());
    return in + N;
}

template <std::size_t N> char* Put(char* out, const std::array<char, N>& field)
{
    return std::copy(field.begin(), field.end(), out);
}

} // namespace

ID3v1Record ID3v1Record::FromBytes(const std::array<char, kSize>& bytes)
{
    ID3v1Record r;
    const char* in = bytes.data();
    in = Take(in, r.Tag);
    in = Take(in, r.Title);
    in = Take(in, r.Artist);
    in = Take(in, r.Album);
    in = Take(in, r.Year);
    in = Take(in, r.Comment);
    // The fields before this take 3 + 30 + 30 + 30 + 4 + 29 = 126 bytes, so in[0] is byte 126 and
    // in[1] is byte 127.
    r.Track = static_cast<std::uint8_t>(in[0]);
    r.Genre = static_cast<std::uint8_t>(in[1]);
    return r;
}

std::array<char, ID3v1Record::kSize> ID3v1Record::ToBytes() const
{
    std::array<char, kSize> bytes{};
    char* out = bytes.data();
    out = Put(out, Tag);
    out = Put(out, Title);
    out = Put(out, Artist);
    out = Put(out, Album);
    out = Put(out, Year);
    out = Put(out, Comment);
    out[0] = static_cast<char>(Track);
    out[1] = static_cast<char>(Genre);
    return bytes;
}

} // namespace kestrel
