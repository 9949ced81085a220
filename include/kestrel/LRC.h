#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// One line of synchronised lyrics: a time from the start of the audio, in
/// milliseconds, and its text (UTF-8).
struct TimedText {
    std::int64_t milliseconds = 0; ///< from the start of the audio
    std::string text;              ///< UTF-8

    friend bool operator==(const TimedText&, const TimedText&) = default;
};

/// Lyrics read from an LRC file.
struct LRCLyrics {
    /// In time order; lines of one time keep their order in the file.
    std::vector<TimedText> lines;
    /// The header tags [ar:], [ti:], [al:], [by:] and any other [key:value]
    /// line that is no time, as (key, value) in file order. They describe the
    /// file and are not lyrics: a synced-lyrics frame does not hold them.
    std::vector<std::pair<std::string, std::string>> header;
};

/// Reads LRC text: "[mm:ss.xx]text" lines (also "[mm:ss]", "[mm:ss.x]",
/// "[mm:ss.xxx]"); a line with several time stamps gives one line per stamp;
/// "[offset:+N]" (milliseconds) applies to every time, a positive offset
/// making the lyrics come earlier, and no time goes below 0. Lines without a
/// time stamp and empty lines are passed over. Throws kestrel::Error 5 when
/// the text is not UTF-8 or a time stamp is malformed, naming the line.
KESTREL_API LRCLyrics ParseLRC(std::string_view text);

/// Writes the lines as LRC, one "[mm:ss.xx]text" line each (centiseconds,
/// rounded down; minutes take more digits past 99), in the order given.
KESTREL_API std::string FormatLRC(const std::vector<TimedText>& lines);

/// @}

} // namespace kestrel
