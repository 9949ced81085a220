#include "PictureFileName.h"

#include "SafeName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <utility>

namespace kestrel::tool {

namespace {

// Extensions by MIME type; any other type gives ".bin".
constexpr std::array<std::pair<const char*, const char*>, 7> kExtensions = {{
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"}, // as some taggers write it
    {"image/png", "png"},
    {"image/gif", "gif"},
    {"image/bmp", "bmp"},
    {"image/webp", "webp"},
    {"image/tiff", "tif"},
}};

} // namespace

std::string PictureExtension(std::string mimeType)
{
    std::transform(mimeType.begin(), mimeType.end(), mimeType.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& [type, extension] : kExtensions) {
        if (mimeType == type)
            return extension;
    }
    return "bin";
}

std::string PictureFileName(const std::string& song, int position, const std::string& description,
                            const std::string& mimeType)
{
    std::string name = std::filesystem::path(song).stem().string() + "-" + std::to_string(position);
    if (!description.empty())
        name += "-" + description;
    // Room for the extension within the 255 bytes that a name may have.
    return SafeName(name, 240) + "." + PictureExtension(mimeType);
}

} // namespace kestrel::tool
