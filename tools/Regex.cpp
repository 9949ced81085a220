/*
 * Compiles a pattern once with PCRE2, then uses it to replace matches or to match whole texts.
 * After the constructor the compiled code and the match context are only read, and each call makes
 * match data of its own, which is what lets threads share one object. A pattern that fails to
 * compile throws CLI::ValidationError, a failing match goes through ThrowMatchError, and a text
 * that merely does not match is no error.
 */
#include "Regex.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

// Must stand before the include: it selects the 8-bit functions, whose code units are bytes, so
// the data of a std::string can be passed by a cast.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace kestrel::tool {

namespace {

// A negative result means that PCRE2 has no text for the code or the buffer is too small; the bare
// number is given then.
std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

[[noreturn]] void ThrowMatchError(int code)
{
    const bool limit = code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
                       code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_NOMEMORY;
    throw Error(limit ? kOverflow : kInvalidArgument,
                limit ? "the expression stopped at a limit of the matcher (" + ErrorText(code) + ")"
                      : "the expression cannot take this text (" + ErrorText(code) + ")");
}

// Frees the block on every way out, a throw included. The creation can fail and leave data null,
// so callers test it before use.
struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

} // namespace

// Both free functions accept null, so a half-built state is released properly when the constructor
// of Regex throws after state_ was made.
struct Regex::State {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~State()
    {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

Regex::Regex(const std::string& pattern, bool caseless, const char* option) : state_(std::make_unique<State>())
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0u);
    state_->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, nullptr);
    if (state_->code == nullptr)
        throw CLI::ValidationError(option, "the expression '" + pattern + "' does not compile: " + ErrorText(error) +
                                               " at offset " + std::to_string(offset));
    state_->context = pcre2_match_context_create(nullptr);
    if (state_->context == nullptr)
        throw std::bad_alloc();
    // The limits hold for each single match, so a replacement with many matches in one text can
    // take more steps in total.
    pcre2_set_match_limit(state_->context, kMatchLimit);
    pcre2_set_depth_limit(state_->context, kDepthLimit);
    pcre2_set_heap_limit(state_->context, kHeapLimitKiB);
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
Regex::~Regex() = default;

std::string Regex::ReplaceAll(const std::string& text, const std::string& replacement) const
{
    // A first guess that spares most texts a second pass: 100 bytes get a buffer of 214.
    std::string out(text.size() + text.size() / 2 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        MatchData match(state_->code);
        if (match.data == nullptr)
            throw std::bad_alloc();
        // Goes in as the room in the buffer and comes back as the length without the closing zero,
        // or, on overflow, as the size needed with it. A result of 300 bytes that overflows 214
        // asks for 301, and the second pass ends with 300.
        PCRE2_SIZE length = out.size();
        const int r = pcre2_substitute(state_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                       PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, match.data,
                                       state_->context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                       replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (r >= 0) {
            out.resize(length);
            return out;
        }
        // Too small: `length` tells the size the result needs.
        if (r != PCRE2_ERROR_NOMEMORY || attempt > 0)
            ThrowMatchError(r);
        out.assign(length, '\0');
    }
    ThrowMatchError(PCRE2_ERROR_NOMEMORY);
}

std::uint32_t Regex::Captures() const
{
    std::uint32_t groups = 0;
    pcre2_pattern_info(state_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    return groups;
}

std::optional<std::vector<std::string>> Regex::MatchWhole(const std::string& text) const
{
    MatchData match(state_->code);
    if (match.data == nullptr)
        throw std::bad_alloc();
    // Anchoring both ends makes the matcher try other alternatives until the whole text is
    // covered: "a|ab" matches "ab" here.
    const int r = pcre2_match(state_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                              PCRE2_ANCHORED | PCRE2_ENDANCHORED, match.data, state_->context);
    if (r == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (r < 0)
        ThrowMatchError(r);
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match.data);
    // The count comes from the pattern because r leaves out unset groups at the end: "(a)|(b)" on
    // "a" gives r 2, yet the result must be "a" and an empty string.
    const std::uint32_t groups = Captures();
    std::vector<std::string> captures;
    for (std::uint32_t g = 1; g <= groups; ++g) {
        const PCRE2_SIZE start = offsets[2 * g];
        const PCRE2_SIZE end = offsets[2 * g + 1];
        captures.push_back(start == PCRE2_UNSET ? std::string() : text.substr(start, end - start));
    }
    return captures;
}

} // namespace kestrel::tool
