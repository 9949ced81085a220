#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::tool {

// A regular expression of PCRE2 over UTF-8 text (Unicode properties for \w,
// \d and caseless matching). Every match runs under limits of steps, depth
// and memory, so that a long field or a pattern that backtracks without end
// fails the one text rather than hanging the run or exhausting its memory;
// nothing of it uses the stack of the caller's thread. One expression may
// be used by many threads at once.
class Regex {
public:
    // Throws CLI::ValidationError, naming `option`, for a pattern that does
    // not compile.
    Regex(const std::string& pattern, bool caseless, const char* option);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The text with every match replaced ($1 or ${1} a capture, ${name} a
    // named one, $$ a dollar sign). Throws kestrel::Error 6 when a limit
    // stops the match, 5 for text that is no UTF-8 or a replacement that
    // names no capture.
    std::string ReplaceAll(const std::string& text, const std::string& replacement) const;

    // The captures of a match of the whole text (the groups 1..n, an unset
    // one empty), or none when it does not match; throws as ReplaceAll.
    std::optional<std::vector<std::string>> MatchWhole(const std::string& text) const;

    // The number of capture groups.
    std::uint32_t Captures() const;

    // The limits of one match.
    static constexpr unsigned kMatchLimit = 5'000'000;   // steps of the matcher
    static constexpr unsigned kDepthLimit = 250'000;     // nested backtracking points
    static constexpr unsigned kHeapLimitKiB = 64 * 1024; // its memory for those

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrel::tool
