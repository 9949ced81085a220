#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// Builds an APE tag byte by byte: items (value size, flags, key, NUL,
// value), the footer and, unless turned off, the header. The declared
// sizes and counts can be set to lies.
class APETagBuilder {
public:
    // Item flags: bit 0 read-only, bits 1-2 the type (0 text, 1 binary, 2 link).
    static constexpr std::uint32_t kReadOnly = 1, kBinary = 1 << 1, kLink = 2 << 1;

    APETagBuilder& item(const std::string& key, const std::string& value, std::uint32_t flags = 0);
    APETagBuilder& item(const std::string& key, const Bytes& value, std::uint32_t flags);
    // The item's bytes exactly as given (for broken items).
    APETagBuilder& rawItem(const Bytes& bytes);
    APETagBuilder& version(std::uint32_t v);
    APETagBuilder& header(bool present);
    // The tag's own read-only flag, bit 0 of the header's and footer's flags.
    APETagBuilder& readOnlyTag();
    APETagBuilder& declaredSize(std::uint32_t size);
    APETagBuilder& declaredCount(std::uint32_t count);
    // The header's own count, where it should differ from the footer's.
    APETagBuilder& headerCount(std::uint32_t count);

    Bytes bytes() const;

private:
    Bytes items_;
    std::uint32_t count_ = 0;
    std::uint32_t version_ = 2000;
    bool header_ = true;
    bool readOnly_ = false;
    std::optional<std::uint32_t> size_, declaredCount_, headerCount_;
};

// "LYRICSBEGIN", the fields (id, size in five digits, data), the size in
// six digits and "LYRICS200".
Bytes Lyrics3v2(const std::vector<std::pair<std::string, std::string>>& fields);
// "LYRICSBEGIN", the lyrics, "LYRICSEND".
Bytes Lyrics3v1(const std::string& lyrics);

// An ID3v2.4 tag with a footer, as appended at the end of a file: UTF-8
// text frames (id, text), then the "3DI" footer.
Bytes AppendedID3v2(const std::vector<std::pair<std::string, std::string>>& textFrames);

} // namespace kestrel::test
