#pragma once

#include <kestrel/ChapterText.h>
#include <kestrel/ChaptersV2.h>

#include <string>
#include <vector>

namespace kestrel::tool {

// "00:00:00.000–00:05:12.340": a chapter's span as show and chapters give it.
std::string ChapterSpan(double startMs, double endMs);

// Each chapter's span and quoted title, in order.
std::vector<std::string> ChapterEntries(const ChaptersV2& chapters);
// One line per chapter: "  1. 00:00:00.000–00:05:12.340 "Intro"".
std::string ChapterLines(const ChaptersV2& chapters);

// The chapters as the chapter list formats take them.
std::vector<ChapterMark> ChapterMarks(const ChaptersV2& chapters);

} // namespace kestrel::tool
