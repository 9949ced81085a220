#pragma once

#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// A small image of one colour made by ffmpeg; the format follows the
// extension of `name` (png, jpg, gif, bmp, webp). Give even sizes: ffmpeg
// rounds odd ones down for the YUV formats.
void MakeImage(const std::string& name, int width = 4, int height = 4, const std::string& colour = "red");

} // namespace kestrel::test
