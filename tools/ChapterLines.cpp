/*
 * Turns a tag's chapters into text to show and into marks for the chapter list formats.
 * ChapterLines numbers what ChapterEntries gives, and both take their spans from ChapterSpan, so
 * that a listing and a dry run's before and after read alike.
 */
#include "ChapterLines.h"

#include "ShownText.h"

namespace kestrel::tool {

std::string ChapterSpan(double startMs, double endMs)
{
    // The casts drop the fraction of a millisecond: 1500.9 is formatted as 1500.
    return FormatChapterTime(static_cast<std::int64_t>(startMs)) + "\xE2\x80\x93" +
           FormatChapterTime(static_cast<std::int64_t>(endMs));
}

std::vector<std::string> ChapterEntries(const ChaptersV2& chapters)
{
    std::vector<std::string> entries;
    for (const auto& chapter : chapters)
        entries.push_back(ChapterSpan(chapter->StartTime(), chapter->EndTime()) + " " + Quoted(chapter->Title()));
    return entries;
}

std::string ChapterLines(const ChaptersV2& chapters)
{
    std::string lines;
    std::size_t n = 0;
    // Without chapters the result stays empty, which the list command tests for to print "no
    // chapters".
    for (const std::string& entry : ChapterEntries(chapters))
        lines += "  " + std::to_string(++n) + ". " + entry + "\n";
    return lines;
}

std::vector<ChapterMark> ChapterMarks(const ChaptersV2& chapters)
{
    std::vector<ChapterMark> marks;
    // Cut to whole milliseconds as in ChapterSpan, so that exported marks carry the times a
    // listing shows.
    for (const auto& chapter : chapters)
        marks.push_back({static_cast<std::int64_t>(chapter->StartTime()), static_cast<std::int64_t>(chapter->EndTime()),
                         chapter->Title()});
    return marks;
}

} // namespace kestrel::tool
