#pragma once

#include <kestrel/CodePage.h>

#include <cstdint>
#include <unordered_set>

namespace kestrel::codepage {

// What the texts of a code page's languages are made of, as the detector
// weighs them: frequent pairs of letters (at least one of them outside
// ASCII) for the alphabets, frequent characters for Chinese, Japanese and
// Korean.
struct LetterStatistics {
    std::unordered_set<std::uint64_t> pairs; // first << 32 | second, lower case
    std::unordered_set<char32_t> characters;
    bool alphabetic = true; // pairs are scored; else characters

    bool frequentPair(char32_t first, char32_t second) const;
    bool frequentCharacter(char32_t c) const { return characters.contains(c); }
};

const LetterStatistics& StatisticsOf(CodePage page);

} // namespace kestrel::codepage
