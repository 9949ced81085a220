#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// A chapter as chapter lists give it: a span of the audio in milliseconds
/// and its title (UTF-8).
struct ChapterMark {
    std::int64_t startMs = 0; ///< where the chapter starts, from the start of the audio
    std::int64_t endMs = 0;   ///< where it ends
    std::string title;        ///< UTF-8

    friend bool operator==(const ChapterMark&, const ChapterMark&) = default;
};

/// The chapters that ParseChapterText read from a text.
struct ChapterText {
    std::vector<ChapterMark> chapters; ///< in time order
    /// The starts were not in time order in the text: they were sorted.
    bool sorted = false;
};

/// Reads a list of chapters in either of two forms:
///  - ffmpeg's metadata format (";FFMETADATA1" first): [CHAPTER] sections
///    with TIMEBASE (default 1/1000), START, END and title, the escapes
///    "\=", "\;", "\#", "\\" and a backslash before a line break honoured,
///    lines starting with ';' or '#' passed over;
///  - a simple list, one "HH:MM:SS.mmm Title" line per chapter (also
///    "MM:SS", "H:MM:SS" and fractions of 1 to 3 digits), empty lines passed
///    over.
/// A chapter without an end (every one of the simple list) ends where the
/// next starts, the last where the audio ends (`audioMs`). Throws
/// kestrel::Error 5, naming the line, for text that is not UTF-8, a line of
/// neither form, a negative time, a chapter that ends before it starts or
/// overlaps the next, and a start at or past the audio's end (when `audioMs`
/// is above 0).
KESTREL_API ChapterText ParseChapterText(std::string_view text, std::int64_t audioMs);

/// A time in milliseconds as the simple list writes it: "00:05:12.340".
KESTREL_API std::string FormatChapterTime(std::int64_t ms);
/// The chapters as a simple list ("00:05:12.340 Intro" lines).
KESTREL_API std::string FormatChapterList(const std::vector<ChapterMark>& chapters);
/// The chapters in ffmpeg's metadata format, milliseconds as the time base.
KESTREL_API std::string FormatFFMetadata(const std::vector<ChapterMark>& chapters);

/// @}

} // namespace kestrel
