// The LRC format of synchronised lyrics, as players and lyric sites write
// it: "[01:02.50]A line", with header tags such as "[ar:Artist]".
#include <kestrel/Error.h>
#include <kestrel/LRC.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include <utf8.h>

namespace kestrel {

namespace {

[[noreturn]] void Malformed(std::size_t line, const std::string& why)
{
    throw Error(kInvalidArgument, "LRC line " + std::to_string(line) + ": " + why);
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t Number(std::string_view digits)
{
    std::int64_t value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (parsed.ec != std::errc())
        return -1;
    return value;
}

// "mm:ss", "mm:ss.x", "mm:ss.xx", "mm:ss.xxx" (also with ':' before the
// fraction) in milliseconds; nothing when the tag is no time stamp at all,
// that is when it does not start with digits and a colon.
std::optional<std::int64_t> TimeStamp(std::string_view tag, std::size_t line)
{
    const std::size_t colon = tag.find(':');
    if (colon == std::string_view::npos || !IsDigits(tag.substr(0, colon)))
        return std::nullopt;
    const std::string_view rest = tag.substr(colon + 1);
    const std::size_t mark = rest.find_first_of(".:");
    const std::string_view seconds = rest.substr(0, mark);
    const std::string_view fraction = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + 1);
    const std::int64_t minutes = Number(tag.substr(0, colon));
    if (!IsDigits(seconds) || seconds.size() > 2 || Number(seconds) > 59 || minutes < 0 ||
        minutes > std::numeric_limits<std::int32_t>::max() ||
        (mark != std::string_view::npos && (!IsDigits(fraction) || fraction.size() > 3)))
        Malformed(line, "\"[" + std::string(tag) + "]\" is no time stamp (mm:ss.xx)");
    std::int64_t milliseconds = (minutes * 60 + Number(seconds)) * 1000;
    if (!fraction.empty()) {
        std::int64_t part = Number(fraction);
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
    if (!IsDigits(digits) || digits.size() > 9)
        Malformed(line, "\"" + std::string(value) + "\" is no offset in milliseconds");
    return negative ? -Number(digits) : Number(digits);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

} // namespace

LRCLyrics ParseLRC(std::string_view text)
{
    if (const auto invalid = utf8::find_invalid(text.begin(), text.end()); invalid != text.end()) {
        const auto line = 1 + std::count(text.begin(), invalid, '\n');
        Malformed(static_cast<std::size_t>(line), "the text is not UTF-8");
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    LRCLyrics lyrics;
    std::int64_t offset = 0;
    std::size_t number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        std::vector<std::int64_t> times;
        while (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos)
                break;
            const std::string_view tag = line.substr(1, close - 1);
            if (const std::optional<std::int64_t> time = TimeStamp(tag, number)) {
                times.push_back(*time);
            } else if (const std::size_t colon = tag.find(':'); colon != std::string_view::npos && times.empty()) {
                const std::string key(Trimmed(tag.substr(0, colon)));
                const std::string_view value = Trimmed(tag.substr(colon + 1));
                if (key == "offset")
                    offset = Offset(value, number);
                else
                    lyrics.header.emplace_back(key, std::string(value));
            } else {
                break;
            }
            line.remove_prefix(close + 1);
        }
        for (const std::int64_t time : times)
            lyrics.lines.push_back({time, std::string(Trimmed(line))});
    }
    for (TimedText& line : lyrics.lines)
        line.milliseconds = std::max<std::int64_t>(0, line.milliseconds - offset);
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
        const std::int64_t centiseconds = time % 1000 / 10;
        const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        out += "[" + two(minutes) + ":" + two(seconds) + "." + two(centiseconds) + "]" + line.text + "\n";
    }
    return out;
}

} // namespace kestrel
