#pragma once

#include <string>

namespace kestrel::tool {

// The name of the image file for a song's picture at a 1-based position:
// "song-2-Back cover.jpg" for song.mp3, after the song, the position and
// the description, with the extension of the MIME type, made a safe name
// (SafeName).
// The extension of an image of that MIME type: "jpg", "png" ..., "bin" for
// a type without one.
std::string PictureExtension(std::string mimeType);

std::string PictureFileName(const std::string& song, int position, const std::string& description,
                            const std::string& mimeType);

} // namespace kestrel::tool
