/*
 * Turns script text into numbers and flags, and rounds numbers into integer ranges. ParseNumber
 * trims blanks, takes the sign off itself and leaves the digits to std::from_chars; DecimalOrder
 * is needed just when from_chars reports a result out of range, to tell a tiny number from a huge
 * one. Text that does not fit the form gives nullopt, and the caller chooses the error.
 */
#include "binding/ScriptNumber.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "binding/NoCase.h"

namespace kestrel::automation::script {

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The power of ten of the leading digit of a valid decimal number without
// sign: 2 for "123", -3 for "0.00123", 400 for "1e400".
long long DecimalOrder(std::string_view number)
{
    const auto exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = number.substr(exponentAt + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // The cap keeps a very long exponent from overflowing the integer; at that size the sign
        // of the order is already settled.
        for (char c : digits)
            exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const auto firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos)
        return static_cast<long long>(whole.size() - firstWhole) - 1 + exponent;
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const auto firstFraction = fraction.find_first_not_of('0');
    // For "0.00123" the fraction is "00123" with its first nonzero digit at index 2, so the order
    // is -2 - 1 = -3.
    return -static_cast<long long>(firstFraction == std::string_view::npos ? 0 : firstFraction) - 1 + exponent;
}

} // namespace

std::optional<double> ParseNumber(std::string_view text)
{
    std::string_view rest = TrimBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // from_chars would take a second sign, "inf" and "nan"; a script takes none.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '.'))
        return std::nullopt;
    double number = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // Tested before the range error, so trailing characters win: "1e400x" is no number, not an
    // overflow. "0x10" also ends here, as parsing stops at the x.
    if (end != rest.data() + rest.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // A tiny number is zero, not an overflow.
        if (DecimalOrder(rest) < 0)
            return negative ? -0.0 : 0.0;
        throw Error(kOverflow, "Overflow: the number in the text \"" + std::string(text) + "\" is too large");
    }
    if (error != std::errc())
        return std::nullopt;
    return negative ? -number : number;
}

std::optional<bool> ParseFlagWord(std::string_view text)
{
    const std::string_view word = TrimBlanks(text);
    if (SameName(word, "True"))
        return true;
    if (SameName(word, "False"))
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> RoundInto(double number, std::int64_t low, std::int64_t high)
{
    if (!std::isfinite(number))
        return std::nullopt;
    // nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(number);
    // The limits apply to the rounded value: with 0..255, 255.4 becomes 255 and passes, while
    // 255.5 becomes 256 and is refused.
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

} // namespace kestrel::automation::script
