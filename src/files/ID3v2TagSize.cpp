/*
 * Computes from the first ten bytes how much of a file its leading ID3v2 tag takes, header and
 * footer included. The result is 0 when there is no tag and, in the overload by name, also when
 * kestrel::Error is thrown.
 */
#include "files/modID3.h"

#include <kestrel/Error.h>

#include "files/PosixFile.h"

namespace kestrel::modID3 {

std::int64_t ID3v2TagSizeOfHeader(const std::uint8_t* header, std::size_t count)
{
    if (count < 10 || header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return 0;
    // Size bytes that break the synchsafe rule (a high bit set) declare no tag.
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80)
        return 0;
    // Seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257, so 267 without a footer.
    const std::int64_t size =
        (std::int64_t{header[6]} << 21) | (std::int64_t{header[7]} << 14) | (std::int64_t{header[8]} << 7) | header[9];
    const bool footer = header[5] & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

std::int64_t ID3v2TagSize(const PosixFile& file)
{
    std::uint8_t header[10];
    return ID3v2TagSizeOfHeader(header, file.readAt(0, header, sizeof header));
}

std::int32_t ID3v2TagSize(const std::string& FileName)
{
    try {
        const PosixFile file(FileName, PosixFile::Mode::Read);
        return static_cast<std::int32_t>(ID3v2TagSize(file));
    } catch (const Error&) {
        return 0;
    }
}

} // namespace kestrel::modID3
