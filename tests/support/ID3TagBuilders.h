#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/Fixtures.h"

namespace kestrel::test {

// A small image of one colour made by ffmpeg; the format follows the
// extension of `name` (png, jpg, gif, bmp, webp). Give even sizes: ffmpeg
// rounds odd ones down for the YUV formats.
void MakeImage(const std::string& name, int width = 4, int height = 4, const std::string& colour = "red");

// What a call made in another process gave: its result code, or the number
// of the kestrel::Error it threw (error 0 when it threw none).
struct Outcome {
    std::int32_t result = 0;
    std::int32_t error = 0;
    bool crashed = false;
};
// Runs `call` in a child process; as root the child first becomes the user
// nobody, for whom permission bits count as they do for any user.
Outcome RunUnprivileged(const std::function<std::int32_t()>& call);
// Opens a folder to every user, so that the unprivileged child can work in it.
void OpenToAll(const std::string& folder);

} // namespace kestrel::test
