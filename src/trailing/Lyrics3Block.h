#pragma once

#include <kestrel/Lyrics3.h>

#include <optional>
#include <span>

namespace kestrel::trailing {

// A Lyrics3v2 block: "LYRICSBEGIN", fields (a three-letter id, the size of
// the data in five decimal digits, the data), the size of all before it in
// six digits, "LYRICS200". Nothing when the fields do not fill the block
// exactly or an id is not three capital letters.
std::optional<Lyrics3> ParseLyrics3v2(std::span<const std::uint8_t> block);
// A Lyrics3 v1 block: "LYRICSBEGIN", the lyrics, "LYRICSEND".
std::optional<Lyrics3> ParseLyrics3v1(std::span<const std::uint8_t> block);

} // namespace kestrel::trailing
