/*
 * Decodes image bytes with stb_image into a shared, read-only Picture. FromFile reads the file and
 * passes its bytes to FromBytes, which checks the header, decodes, and copies the pixels out. Data
 * that is refused or does not decode gives a null pointer.
 */
#include <kestrel/Picture.h>

#include <stb/stb_image.h>

#include <climits>
#include <memory>

#include "collections/PictureFiles.h"

namespace kestrel {

namespace {

// The dimensions in an image header are declared, not real: an image that
// would decode into more than this is refused before anything is allocated.
constexpr std::uint64_t kMaxPixelBytes = std::uint64_t{512} << 20;

// Releases the buffer with stb's own function, also when a later allocation throws.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

} // namespace

std::shared_ptr<const Picture> Picture::FromFile(const std::string& fileName)
{
    return FromBytes(detail::ReadFileData(fileName));
}

std::shared_ptr<const Picture> Picture::FromBytes(const ByteString& data)
{
    // stb takes the length as an int, so more than INT_MAX bytes cannot be handed over.
    if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    const int length = static_cast<int>(data.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data.data(), length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        channels <= 0)
        return nullptr;
    // Widened before multiplying, since an int product could overflow. 20000 x 10000 x 3 is
    // 600,000,000 bytes, above the limit of 536,870,912, and is refused.
    if (std::uint64_t{static_cast<unsigned>(width)} * static_cast<unsigned>(height) * static_cast<unsigned>(channels) >
        kMaxPixelBytes)
        return nullptr;
    // The last argument 0 keeps the image's own channel count, so `channels` also fits the size
    // computed below.
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data.data(), length, &width, &height, &channels, 0));
    if (!pixels)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = width;
    picture->height = height;
    picture->channels = channels;
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
    picture->pixels.assign(pixels.get(), pixels.get() + size);
    return picture;
}

} // namespace kestrel
