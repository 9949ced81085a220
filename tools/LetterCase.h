#pragma once

#include <optional>
#include <string>

namespace kestrel::tool {

// The letter cases of --case. Locale-independent: the same text gives the
// same result whatever the user's locale.
enum class LetterCase {
    Upper,    // every letter upper case
    Lower,    // every letter lower case
    Title,    // the first letter of every word upper case, the rest lower
    Sentence, // the first letter of the text upper case, the rest lower
};

// "upper", "lower", "title" or "sentence".
std::optional<LetterCase> LetterCaseNamed(const std::string& name);

// The UTF-8 text in that case. The letters of Latin (ASCII, Latin-1, Latin
// Extended-A, the regular pairs of Extended-B and Extended Additional),
// Greek (final sigma in lower case at a word's end) and Cyrillic change;
// every other character, and bytes that are no UTF-8, stay as they are.
// "ß" becomes "SS" in upper case. A word starts after a space or a mark of
// punctuation, not after an apostrophe ("don't" is "Don't") or a digit.
std::string InLetterCase(const std::string& text, LetterCase how);

} // namespace kestrel::tool
