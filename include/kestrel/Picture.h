#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup pictures
/// @{

/// A decoded image: what the picture service makes of an image file.
struct KESTREL_API Picture {
    int width = 0;                    ///< in pixels
    int height = 0;                   ///< in pixels
    int channels = 0;                 ///< as stored in the image: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels; ///< width * height * channels, rows top to bottom

    /// nullptr when the file is missing or holds no image that can be decoded;
    /// a name that is no regular file (a FIFO, a device, a folder) is error
    /// 75, one that cannot be read its error (70 permission denied, ...).
    static std::shared_ptr<const Picture> FromFile(const std::string& fileName);
    /// The image that the bytes hold;
    /// nullptr when they hold none that can be decoded.
    static std::shared_ptr<const Picture> FromBytes(const ByteString& data);
};

/// @}

} // namespace kestrel
