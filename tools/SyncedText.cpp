/*
 * Prints synchronised lyrics: SyncedLines joins the first entries, each a time from SyncedTime and
 * its quoted text, and counts the rest.
 */
#include "SyncedText.h"

#include "ShownText.h"

#include <kestrel/LRC.h>
#include <kestrel/SyncedLyrics.h>

namespace kestrel::tool {

std::string SyncedTime(std::uint32_t time, std::int32_t timeFormat)
{
    if (timeFormat != SyncedLyrics::kMilliseconds)
        return "[frame " + std::to_string(time) + "]";
    // Formats a line with empty text and keeps it up to the first closing bracket, leaving just
    // the time.
    const std::string line = FormatLRC({{time, ""}});
    return line.substr(0, line.find(']') + 1);
}

std::string SyncedLines(const std::vector<FrameV2::TimedText>& lines, std::int32_t timeFormat, std::size_t count,
                        std::size_t indent)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < count; ++i)
        out += (i == 0 ? "" : "\n" + std::string(indent, ' ')) + SyncedTime(lines[i].time, timeFormat) + " " +
               Quoted(lines[i].text);
    // Five lines with a count of 3 end in "... 2 more".
    if (lines.size() > count)
        out += "\n" + std::string(indent, ' ') + "... " + std::to_string(lines.size() - count) + " more";
    return out;
}

} // namespace kestrel::tool
