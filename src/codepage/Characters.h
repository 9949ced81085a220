#pragma once

#include <cstdint>

namespace kestrel::codepage {

// What the detector tells apart in a reading: letters by script (a word of
// two scripts is a sign of a wrong code page), and the characters that a
// wrong reading makes of letters (controls, symbols).
enum class CharClass : std::uint8_t {
    Separator,   // ASCII space, digit or punctuation: ends a word, says nothing
    Control,     // C0 and C1 controls, U+FFFD: no text holds them
    Symbol,      // ©, ¤, ¦, box drawing, ...: plausible beside words, not in them
    Punctuation, // typographic marks (’ “ – …), CJK punctuation and full-width forms
    Latin,
    Cyrillic,
    Kana,     // hiragana and katakana (full-width)
    HalfKana, // half-width katakana: Shift-JIS' single bytes 0xA1-0xDF
    Hangul,
    Han,
};

CharClass ClassOf(char32_t c);
bool IsLetter(CharClass c);
// The lower-case form of a Latin or Cyrillic letter, else the character.
char32_t Folded(char32_t c);

} // namespace kestrel::codepage
