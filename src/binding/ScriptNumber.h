#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrel::automation::script {

// The number in a text as a script reads it: spaces or tabs around it, an
// optional sign, decimal digits with an optional point and exponent.
// nullopt when the text holds no number; error 6 (overflow) when it holds
// one beyond the range of a double.
std::optional<double> ParseNumber(std::string_view text);

// True or False in any case, as a script writes flags.
std::optional<bool> ParseFlagWord(std::string_view text);

// Rounds half to even, as scripts round to integers; nullopt when the
// result lies outside low..high (or the number is not finite).
std::optional<std::int64_t> RoundInto(double number, std::int64_t low, std::int64_t high);

} // namespace kestrel::automation::script
