#pragma once

#include <cstdint>
#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// Builds the 128 bytes of an ID3v1 trailer. Texts are raw bytes, padded with
// `fill` (NUL unless set) to their field width.
class TrailerBuilder {
public:
    TrailerBuilder& identifier(const std::string& tag) { return put(0, 3, tag); }
    TrailerBuilder& title(const std::string& text) { return put(3, 30, text); }
    TrailerBuilder& artist(const std::string& text) { return put(33, 30, text); }
    TrailerBuilder& album(const std::string& text) { return put(63, 30, text); }
    TrailerBuilder& year(const std::string& text) { return put(93, 4, text); }
    // The 29-byte comment; comment30 writes the older 30-byte layout over the track.
    TrailerBuilder& comment(const std::string& text) { return put(97, 29, text); }
    TrailerBuilder& comment30(const std::string& text) { return put(97, 30, text); }
    TrailerBuilder& track(std::uint8_t n)
    {
        bytes_[126] = n;
        return *this;
    }
    TrailerBuilder& genre(std::uint8_t n)
    {
        bytes_[127] = n;
        return *this;
    }
    // Padding byte for the texts set after this call.
    TrailerBuilder& fill(std::uint8_t byte)
    {
        fill_ = byte;
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }
    Bytes appendTo(const Bytes& audio) const { return Concat({audio, bytes_}); }

private:
    TrailerBuilder& put(std::size_t offset, std::size_t width, const std::string& text)
    {
        for (std::size_t i = 0; i < width; ++i)
            bytes_[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : fill_;
        return *this;
    }

    Bytes bytes_ = [] {
        Bytes b(128, 0);
        b[0] = 'T';
        b[1] = 'A';
        b[2] = 'G';
        return b;
    }();
    std::uint8_t fill_ = 0;
};

// Stand-in audio: bytes that are no trailer and no ID3v2 tag.
inline Bytes Audio(std::size_t size)
{
    return Repeat(0x55, size);
}

} // namespace kestrel::test
