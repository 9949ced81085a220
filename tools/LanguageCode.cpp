/*
 * Builds the command line check for a language code; CLI11 takes an empty result as accepted and
 * other text as the error.
 */
#include "LanguageCode.h"

#include <algorithm>

namespace kestrel::tool {

CLI::Validator LanguageCode()
{
    return CLI::Validator(
        [](const std::string& code) -> std::string {
            // True for an empty code too, which the size test then refuses.
            const bool letters = std::all_of(code.begin(), code.end(), [](unsigned char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            });
            return code.size() == 3 && letters ? std::string() : "a language is three letters, e.g. eng";
        },
        "LANG");
}

} // namespace kestrel::tool
