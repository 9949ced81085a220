/*
 * Finds the MIME type of picture data, asking the bytes before the file name. The leading bytes
 * are compared with a table of signatures, and the first entry that fits decides. When none fits,
 * the text after the name's last dot is used, and a name without a usable extension goes to
 * MIMETypeFromFileName.
 */
#include "collections/PictureFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace kestrel::detail {

namespace {

struct Signature {
    std::string_view head; // at offset 0
    std::size_t tailOffset;
    std::string_view tail; // at tailOffset; empty when the head says it all
    const char* mimeType;
};

// Each string_view ends at the first zero byte of its literal, so a signature that contains one
// needs an explicit length.
constexpr std::array<Signature, 6> kSignatures = {{
    {"\xFF\xD8\xFF", 0, "", "image/jpeg"},
    {"\x89PNG\r\n\x1A\n", 0, "", "image/png"},
    {"GIF87a", 0, "", "image/gif"},
    {"GIF89a", 0, "", "image/gif"},
    {"RIFF", 8, "WEBP", "image/webp"}, // RIFF, the chunk length, WEBP
    {"BM", 0, "", "image/bmp"},        // weak: IsBitmap checks more
}};

// The size test comes first, so short data is never read past its end; an empty `bytes` at offset
// 0 matches anything. The cast matters where char is signed: 0xFF would otherwise compare as -1
// against 255.
bool HasBytesAt(const ByteString& data, std::size_t offset, std::string_view bytes)
{
    return data.size() >= offset + bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The DIB header after "BM" declares its own size, one of the few that the
// BMP versions use.
bool IsBitmap(const ByteString& data)
{
    if (data.size() < 18)
        return false;
    // Little-endian: 28 00 00 00 in hex gives 40. The top byte is widened first because shifting
    // it by 24 as an int could reach the sign bit.
    const std::uint32_t dibSize = data[14] | (data[15] << 8) | (data[16] << 16) | (std::uint32_t{data[17]} << 24);
    return dibSize == 12 || dibSize == 40 || dibSize == 52 || dibSize == 56 || dibSize == 108 || dibSize == 124;
}

std::string FromSignature(const ByteString& data)
{
    for (const Signature& s : kSignatures) {
        if (!HasBytesAt(data, 0, s.head) || !HasBytesAt(data, s.tailOffset, s.tail))
            continue;
        if (s.head == "BM" && !IsBitmap(data))
            continue;
        return s.mimeType;
    }
    return {};
}

} // namespace

std::string PictureMIMEType(const ByteString& data, const std::string& fileName)
{
    std::string mimeType = FromSignature(data);
    if (!mimeType.empty())
        return mimeType;
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/cover" has no extension and ends as
    // "image/ver". A trailing dot takes the same way.
    if (dot == std::string::npos || dot < base || dot + 1 == fileName.size())
        return MIMETypeFromFileName(fileName);
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "image/" + extension;
}

} // namespace kestrel::detail
