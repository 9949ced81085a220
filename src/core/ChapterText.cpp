// Chapter lists as people and ffmpeg write them, for importing chapters
// into a tag and exporting them again.
#include <kestrel/ChapterText.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "core/TextLines.h"

namespace kestrel {

namespace {

constexpr std::string_view kFormat = "chapter list";
constexpr std::string_view kFFMetadataHeader = ";FFMETADATA1";

// One chapter as parsed. `line` stays with it through the later sort, so that a refusal can still
// name its place in the text; `hasEnd` tells a missing end from an end given as 0.
struct Entry {
    ChapterMark mark;
    bool hasEnd = false;
    std::size_t line = 0;
};

// "HH:MM:SS.mmm", "H:MM:SS", "MM:SS" and fractions of 1 to 3 digits, in
// milliseconds; nothing for anything else.
std::optional<std::int64_t> ClockTime(std::string_view text)
{
    // "1:02:03.5" gives 1, then 62, then 3723 seconds, and 3723000 + 500 = 3723500 ms at the end.
    const std::size_t dot = text.find('.');
    const std::string_view clock = text.substr(0, dot);
    std::int64_t total = 0;
    int parts = 0;
    // `<=` gives a trailing colon one more, empty part, which the digit check refuses.
    for (std::size_t start = 0; start <= clock.size(); ++parts) {
        const std::size_t colon = std::min(clock.find(':', start), clock.size());
        const std::string_view part = clock.substr(start, colon - start);
        // The first part may have up to 4 digits and go past 59, so "90:00" is ninety minutes.
        // Later parts need exactly two digits, which is what makes the text comparison with "59" a
        // numeric one.
        if (!textlines::IsDigits(part) || part.size() > 4 || (parts > 0 && (part.size() != 2 || part > "59")))
            return std::nullopt;
        total = total * 60 + textlines::Number(part);
        start = colon + 1;
    }
    if (parts < 2 || parts > 3)
        return std::nullopt;
    total *= 1000;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (!textlines::IsDigits(fraction) || fraction.size() > 3)
            return std::nullopt;
        std::int64_t part = textlines::Number(fraction);
        // Fewer than three digits are scaled up: ".5" is 500 ms, ".05" is 50 ms.
        for (std::size_t digits = fraction.size(); digits < 3; ++digits)
            part *= 10;
        total += part;
    }
    return total;
}

std::vector<Entry> SimpleList(std::string_view text)
{
    std::vector<Entry> entries;
    std::string_view line;
    std::size_t number = 0;
    for (std::size_t start = 0; textlines::NextLine(text, start, line);) {
        // Counted before blank lines are skipped, so that the numbers agree with the text's own.
        ++number;
        if (line.empty())
            continue;
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view stamp = line.substr(0, space);
        // `line` is trimmed and not empty, so `stamp` has at least one character and front() is
        // allowed. The minus sign is left out of the parse so that a well-formed negative time
        // gets its own message below.
        const std::optional<std::int64_t> time = ClockTime(stamp.substr(stamp.front() == '-' ? 1 : 0));
        if (!time)
            textlines::Refuse(kFormat, number, "\"" + std::string(line) + "\" is no \"HH:MM:SS.mmm Title\" line");
        if (stamp.front() == '-')
            textlines::Refuse(kFormat, number, "a chapter cannot start before the audio");
        const std::string_view title =
            space == std::string_view::npos ? std::string_view() : textlines::Trimmed(line.substr(space));
        // The end of 0 is a placeholder; ParseChapterText fills it in because `hasEnd` is false.
        entries.push_back({{*time, 0, std::string(title)}, false, number});
    }
    return entries;
}

// The next line of ffmpeg's metadata format from `start`: a backslash
// escapes the character after it, a line break too, which then belongs to
// the line. `number` counts the text's lines.
bool NextLogicalLine(std::string_view text, std::size_t& start, std::string_view& line, std::size_t& number)
{
    if (start > text.size())
        return false;
    std::size_t end = start;
    // After a line with escaped breaks, `number` is that of its last physical line.
    ++number;
    for (; end < text.size() && text[end] != '\n'; ++end) {
        // A backslash that is the very last character has nothing to escape and stays in the line.
        if (text[end] == '\\' && end + 1 < text.size()) {
            number += text[end + 1] == '\n';
            ++end;
        }
    }
    line = textlines::Trimmed(text.substr(start, end - start));
    // After the last line this lies beyond text.size(), which ends the caller's loop at the next
    // call.
    start = end + 1;
    return true;
}

// A value of ffmpeg's metadata format with its escapes undone.
std::string Unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

// START or END in milliseconds by the section's time base.
std::int64_t Milliseconds(std::string_view value, std::int64_t num, std::int64_t den, std::size_t line)
{
    // The sign is split off first, so that "-5" is refused as a time before the audio and "-x" as
    // no time at all.
    const bool negative = !value.empty() && value.front() == '-';
    const std::string_view digits = value.substr(negative ? 1 : 0);
    if (!textlines::IsDigits(digits) || digits.size() > 15)
        textlines::Refuse(kFormat, line, "\"" + std::string(value) + "\" is no time in the section's time base");
    if (negative)
        textlines::Refuse(kFormat, line, "a chapter cannot start or end before the audio");
    // Floating point, because the largest accepted input, 15 digits times 1000000 times 1000, does
    // not fit in 64 bits.
    const long double ms = static_cast<long double>(textlines::Number(digits)) * num * 1000 / den;
    if (ms > static_cast<long double>(std::numeric_limits<std::int64_t>::max() / 2))
        textlines::Refuse(kFormat, line, "the time is too large");
    // Rounds to the nearest millisecond: 2 in a time base of 1/3 is 666.67 and becomes 667. The
    // limit above keeps the cast in range.
    return static_cast<std::int64_t>(ms + 0.5L);
}

// Goes through the sections one logical line at a time; a [CHAPTER] line adds an entry, and the
// key lines after it fill that entry in. The ";FFMETADATA1" header needs no handling of its own,
// as it is skipped like a comment.
std::vector<Entry> FFMetadata(std::string_view text)
{
    std::vector<Entry> entries;
    bool inChapter = false;
    std::int64_t num = 1, den = 1000;
    bool hasStart = false;
    std::string_view line;
    std::size_t number = 0;
    // A chapter can only be checked for its START once it is over, so this runs at every section
    // line and once more after the last line.
    const auto close = [&](std::size_t at) {
        if (inChapter && !hasStart)
            textlines::Refuse(kFormat, at, "the chapter before this line has no START");
    };
    for (std::size_t start = 0; NextLogicalLine(text, start, line, number);) {
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            close(number);
            // Another section, such as [STREAM], ends the chapter too; its keys are checked for
            // form and then ignored.
            inChapter = line == "[CHAPTER]";
            if (inChapter) {
                entries.push_back({{}, false, number});
                // The time base does not carry over from one chapter to the next; without a
                // TIMEBASE line it is 1/1000.
                num = 1;
                den = 1000;
                hasStart = false;
            }
            continue;
        }
        std::size_t equals = std::string_view::npos;
        // Finds the first '=' that is not escaped, stepping over the character after each
        // backslash.
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\')
                ++i;
            else if (line[i] == '=') {
                equals = i;
                break;
            }
        }
        if (equals == std::string_view::npos)
            textlines::Refuse(kFormat, number, "\"" + std::string(line) + "\" is no key=value line");
        if (!inChapter)
            continue; // global metadata: not chapters
        const std::string key = Unescaped(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        // `inChapter` is true only after an entry was pushed, so back() has something to return.
        Entry& entry = entries.back();
        // START and END are converted as soon as they are read, so a TIMEBASE counts only for the
        // lines after it.
        if (key == "TIMEBASE") {
            const std::size_t slash = value.find('/');
            num = slash == std::string_view::npos ? -1 : textlines::Number(value.substr(0, slash));
            den = slash == std::string_view::npos ? -1 : textlines::Number(value.substr(slash + 1));
            // The digit checks are needed besides the ranges, because Number() stops at the first
            // character that is no digit and would take "1x" as 1. A number too large for 64 bits
            // comes back as -1 and is refused here as well.
            if (!textlines::IsDigits(value.substr(0, slash)) || slash == std::string_view::npos ||
                !textlines::IsDigits(value.substr(slash + 1)) || num <= 0 || den <= 0 || num > 1000000 ||
                den > 1000000000)
                textlines::Refuse(kFormat, number, "\"" + std::string(value) + "\" is no time base (1/1000)");
        } else if (key == "START") {
            entry.mark.startMs = Milliseconds(value, num, den, number);
            hasStart = true;
        } else if (key == "END") {
            entry.mark.endMs = Milliseconds(value, num, den, number);
            entry.hasEnd = true;
        } else if (key == "title") {
            entry.mark.title = Unescaped(value);
        }
    }
    close(number);
    return entries;
}

} // namespace

// Works in three steps: parse by format, sort by start, then fill in and check the ends. "0:00 A"
// and "1:00 B" with `audioMs` 90000 give 0 to 60000 and 60000 to 90000.
ChapterText ParseChapterText(std::string_view text, std::int64_t audioMs)
{
    // This must come before the header test, which would miss the header behind a byte-order mark.
    text = textlines::CheckedUtf8(text, kFormat);
    std::vector<Entry> entries =
        text.substr(0, kFFMetadataHeader.size()) == kFFMetadataHeader ? FFMetadata(text) : SimpleList(text);

    ChapterText result;
    // Tells the caller that the text was out of order and had to be sorted, so it is taken before
    // the sort.
    result.sorted = !std::is_sorted(entries.begin(), entries.end(),
                                    [](const Entry& a, const Entry& b) { return a.mark.startMs < b.mark.startMs; });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.mark.startMs < b.mark.startMs; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        // An `audioMs` of 0 or less turns this check off.
        if (audioMs > 0 && entry.mark.startMs >= audioMs)
            textlines::Refuse(kFormat, entry.line, "the chapter starts at or past the end of the audio");
        // A chapter without an end runs to the next start, the last one to the end of the audio.
        // With `audioMs` at 0 the last chapter therefore needs an END of its own, or the next
        // check refuses it.
        const std::int64_t next = i + 1 < entries.size() ? entries[i + 1].mark.startMs : audioMs;
        if (!entry.hasEnd)
            entry.mark.endMs = next;
        // Also refuses a chapter of no length. Two chapters with the same start never pass: the
        // first either ends where it starts or overlaps the second.
        if (entry.mark.endMs <= entry.mark.startMs)
            textlines::Refuse(kFormat, entry.line, "the chapter ends before it starts");
        if (i + 1 < entries.size() && entry.mark.endMs > next)
            textlines::Refuse(kFormat, entry.line, "the chapter overlaps the next one");
        result.chapters.push_back(std::move(entry.mark));
    }
    return result;
}

namespace {

std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        // These are the characters that Unescaped() gives back by dropping the backslash: "A=B" is
        // written as "A\=B". An escaped line break keeps a title of several lines within one
        // logical line.
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string FormatChapterTime(std::int64_t ms)
{
    ms = std::max<std::int64_t>(0, ms);
    const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    // Adding 1000 and cutting off the first digit keeps the leading zeros: 7 becomes "1007", then
    // "007".
    const std::string millis = std::to_string(1000 + ms % 1000).substr(1);
    // 3723500 gives "01:02:03.500". Hours are not wrapped and take more than two digits from 100
    // on.
    return two(ms / 3600000) + ":" + two(ms / 60000 % 60) + ":" + two(ms / 1000 % 60) + "." + millis;
}

std::string FormatChapterList(const std::vector<ChapterMark>& chapters)
{
    std::string out;
    for (const ChapterMark& chapter : chapters) {
        std::string title = chapter.title;
        // Each line is one chapter in this format, so a line break in the title would start a bad
        // line. The ends are not written.
        std::replace(title.begin(), title.end(), '\n', ' ');
        out += FormatChapterTime(chapter.startMs) + " " + title + "\n";
    }
    return out;
}

std::string FormatFFMetadata(const std::vector<ChapterMark>& chapters)
{
    std::string out(kFFMetadataHeader);
    out += "\n";
    // TIMEBASE goes before START and END, as FFMetadata() needs it; at 1/1000 the milliseconds are
    // written as they are.
    for (const ChapterMark& chapter : chapters)
        out += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(chapter.startMs) +
               "\nEND=" + std::to_string(chapter.endMs) + "\ntitle=" + Escaped(chapter.title) + "\n";
    return out;
}

} // namespace kestrel
