// The LRC format of synchronised lyrics, as players and lyric sites write
// it: "[01:02.50]A line", with header tags such as "[ar:Artist]".
#include <kestrel/Error.h>
#include <kestrel/LRC.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "core/TextLines.h"

namespace kestrel {

namespace {

constexpr std::string_view kFormat = "LRC";

[[noreturn]] void Malformed(std::size_t line, const std::string& why)
{
    textlines::Refuse(kFormat, line, why);
}

// "mm:ss", "mm:ss.x", "mm:ss.xx", "mm:ss.xxx" (also with ':' before the
// fraction) in milliseconds; nothing when the tag is no time stamp at all,
// that is when it does not start with digits and a colon.
std::optional<std::int64_t> TimeStamp(std::string_view tag, std::size_t line)
{
    // What stands before the colon decides: "ar:Artist" is left to the caller as a possible header
    // tag, while "01:xx" counts as a broken time stamp and is refused.
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos || !textlines::IsDigits(tag.substr(0, colon)))
        return std::nullopt;
    const std::string_view rest = tag.substr(colon + 1);
    const std::size_t mark = rest.find_first_of(".:");
    const std::string_view seconds = rest.substr(0, mark);
    const std::string_view fraction = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);
    const std::int64_t minutes = textlines::Number(tag.substr(0, colon));
    // Number() gives -1 for minutes that do not fit in 64 bits, hence the test for a negative
    // value; the upper limit keeps the multiplication below from overflowing.
    if (!textlines::IsDigits(seconds) || seconds.size() > 2 || textlines::Number(seconds) > 59 || minutes < 0 ||
        minutes > std::numeric_limits<std::int32_t>::max() ||
        (mark != std::string_view::npos && (!textlines::IsDigits(fraction) || fraction.size() > 3)))
        Malformed(line, "\"[" + std::string(tag) + "]\" is no time stamp (mm:ss.xx)");
    // "01:02.5" gives (60 + 2) * 1000 = 62000, and the fraction, scaled to three digits, adds 500.
    std::int64_t milliseconds = (minutes * 60 + textlines::Number(seconds)) * 1000;
    if (!fraction.empty()) {
        std::int64_t part = textlines::Number(fraction);
        for (std::size_t digits = fraction.size(); digits < 3; ++digits)
            part *= 10;
        milliseconds += part;
    }
    return milliseconds;
}

// "[offset:+250]" in milliseconds.
std::int64_t Offset(std::string_view value, std::size_t line)
{
    std::string_view digits = value;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // Nine digits at most, so the number fits and can be negated; a lone sign leaves no digits and
    // is refused.
    if (!textlines::IsDigits(digits) || digits.size() > 9)
        Malformed(line, "\"" + std::string(value) + "\" is no offset in milliseconds");
    return negative ? -textlines::Number(digits) : textlines::Number(digits);
}

} // namespace

LRCLyrics ParseLRC(std::string_view text)
{
    text = textlines::CheckedUtf8(text, kFormat);

    LRCLyrics lyrics;
    std::int64_t offset = 0;
    std::size_t number = 0;
    std::string_view line;
    for (std::size_t start = 0; textlines::NextLine(text, start, line);) {
        ++number;
        std::vector<std::int64_t> times;
        // Takes the tags off the front of the line one by one. A line may carry several time
        // stamps, as a repeated chorus does: "[00:10][00:20]Text" becomes two entries with the
        // same text.
        while (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                break;
            const std::string_view tag = line.substr(1, close - 1);
            if (const std::optional<std::int64_t> time = TimeStamp(tag, number)) {
                // Header tags count only before the first time stamp of a line; after it, a
                // bracket that is no time stamp belongs to the text.
                times.push_back(*time);
            } else if (const std::size_t colon = tag.find(':'); colon != std::string_view::npos && times.empty()) {
                const std::string key(textlines::Trimmed(tag.substr(0, colon)));
                const std::string_view value = textlines::Trimmed(tag.substr(colon + 1));
                // The offset is worked into the times below and so is not kept in the header.
                if (key == "offset")
                    offset = Offset(value, number);
                else
                    lyrics.header.emplace_back(key, std::string(value));
            } else {
                break;
            }
            line.remove_prefix(close + 1);
        }
        // A line without a time stamp adds nothing, so plain text between the lyrics is dropped.
        for (const std::int64_t time : times)
            lyrics.lines.push_back({time, std::string(textlines::Trimmed(line))});
    }
    // Done after the loop, since the offset tag may follow lines it applies to; the last one wins.
    // A positive offset moves lines earlier: 1000 ms with +250 becomes 750. Nothing goes below 0.
    for (TimedText& line : lyrics.lines)
        line.milliseconds = std::max<std::int64_t>(0, line.milliseconds - offset);
    // Needed because repeated stamps put later times before earlier ones; lines with equal times
    // keep their order in the text.
    std::stable_sort(lyrics.lines.begin(), lyrics.lines.end(),
                     [](const TimedText& a, const TimedText& b) { return a.milliseconds < b.milliseconds; });
    return lyrics;
}

std::string FormatLRC(const std::vector<TimedText>& lines)
{
    std::string out;
    for (const TimedText& line : lines) {
        const std::int64_t time = std::max<std::int64_t>(0, line.milliseconds);
        const std::int64_t minutes = time / 60000;
        const std::int64_t seconds = time / 1000 % 60;
        // Cut off, not rounded: 62509 ms is written as "[01:02.50]". Minutes are not wrapped into
        // hours, so an hour is "60:00.00".
        const std::int64_t centiseconds = time % 1000 / 10;
        const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        out += "[" + two(minutes) + ":" + two(seconds) + "." + two(centiseconds) + "]" + line.text + "\n";
    }
    return out;
}

} // namespace kestrel
