/*
 * Reads the start of a file, has it parsed as an ID3v2 header and reduces the result to a tag
 * size, which is 0 unless the form is Valid.
 */
#include "io/modID3.h"

#include <kestrel/Error.h>

#include <array>

#include "io/PosixFile.h"

namespace kestrel::modID3 {

namespace {

std::int64_t CompleteSize(const id3v2::ParsedHeader& parsed)
{
    return parsed.form == id3v2::HeaderForm::Valid ? static_cast<std::int64_t>(parsed.header.completeSize()) : 0;
}

} // namespace

id3v2::ParsedHeader ReadID3v2Header(const PosixFile& file)
{
    std::array<std::uint8_t, id3v2::TagHeader::kSize> header{};
    const std::size_t got = file.readAt(0, header.data(), header.size());
    // Only the bytes that were read are passed on, so the zero filling of the array is not parsed
    // as content of a short file.
    return id3v2::ParseTagHeader(std::span(header.data(), got));
}

id3v2::ParsedHeader ReadID3v2Header(const std::string& FileName)
{
    try {
        // PosixFile opens without blocking and takes only a regular file.
        const PosixFile file(FileName, PosixFile::Mode::Read);
        return ReadID3v2Header(file);
    } catch (const Error&) {
        return {};
    }
}

std::int64_t ID3v2TagSizeOfHeader(const std::uint8_t* header, std::size_t count)
{
    return CompleteSize(id3v2::ParseTagHeader(std::span(header, count)));
}

std::int64_t ID3v2TagSize(const PosixFile& file)
{
    return CompleteSize(ReadID3v2Header(file));
}

std::int32_t ID3v2TagSize(const std::string& FileName)
{
    // ID3v2 stores the size in 28 bits, so even with header and footer added it fits 32 bits.
    return static_cast<std::int32_t>(CompleteSize(ReadID3v2Header(FileName)));
}

} // namespace kestrel::modID3
