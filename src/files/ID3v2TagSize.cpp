#include "files/modID3.h"

#include <kestrel/Error.h>

#include <array>
#include <sys/stat.h>

#include "files/PosixFile.h"

namespace kestrel::modID3 {

id3v2::ParsedHeader ReadID3v2Header(const std::string& FileName)
{
    // Only a regular file is opened: a FIFO would block the open.
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    try {
        std::array<std::uint8_t, id3v2::TagHeader::kSize> header{};
        const PosixFile file(FileName, PosixFile::Mode::Read);
        const std::size_t got = file.readAt(0, header.data(), header.size());
        return id3v2::ParseTagHeader(std::span(header.data(), got));
    } catch (const Error&) {
        return {};
    }
}

std::int32_t ID3v2TagSize(const std::string& FileName)
{
    const id3v2::ParsedHeader parsed = ReadID3v2Header(FileName);
    if (parsed.form != id3v2::HeaderForm::Valid)
        return 0;
    return static_cast<std::int32_t>(parsed.header.completeSize());
}

} // namespace kestrel::modID3
