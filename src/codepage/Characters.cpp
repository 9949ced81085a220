/*
 * Sorts code points into script classes by range, and folds Latin and Cyrillic capitals to lower
 * case. The detector weighs a reading by these classes and looks letter pairs up by their folded
 * forms. It also takes a character that folding changes for a capital, so folding must leave
 * lower-case letters as they are.
 */
#include "codepage/Characters.h"

namespace kestrel::codepage {

CharClass ClassOf(char32_t c)
{
    if (c < 0x80) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return CharClass::Latin;
        return c < 0x20 && c != '\t' ? CharClass::Control : CharClass::Separator;
    }
    if (c < 0xA0 || c == 0xFFFD)
        return CharClass::Control;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return CharClass::Symbol;
    if (c < 0x250) // Latin-1 letters, Latin Extended-A and -B
        return CharClass::Latin;
    if (c >= 0x400 && c < 0x530)
        return CharClass::Cyrillic;
    if (c >= 0x2000 && c < 0x2070)
        return CharClass::Punctuation;
    if (c >= 0x3000 && c < 0x3040)
        return CharClass::Punctuation;
    if ((c >= 0x3040 && c < 0x3100) || (c >= 0x31F0 && c < 0x3200))
        return c == 0x30FB ? CharClass::Punctuation : CharClass::Kana;
    if (c >= 0x3400 && c < 0xA000)
        return CharClass::Han;
    if (c >= 0xF900 && c < 0xFB00)
        return CharClass::Han;
    if (c >= 0xAC00 && c < 0xD7A4)
        return CharClass::Hangul;
    if (c >= 0x1100 && c < 0x1200)
        return CharClass::Hangul;
    if (c >= 0x3130 && c < 0x3190)
        return CharClass::Hangul;
    // Has to come before the next test, whose wider range would make these kana punctuation.
    if (c >= 0xFF61 && c < 0xFFA0)
        return CharClass::HalfKana;
    if (c >= 0xFF00 && c < 0xFFF0)
        return CharClass::Punctuation;
    return CharClass::Symbol;
}

bool IsLetter(CharClass c)
{
    // Relies on the order of the enum: a class that is no letter must stand before Latin.
    return c >= CharClass::Latin;
}

char32_t Folded(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c == 0x178) // Ÿ
        return 0xFF;
    // Latin Extended-A pairs upper and lower case as even and odd, but for
    // the stretches from Ĺ to Ň and from Ź to Ž, which start one later.
    if (c >= 0x100 && c < 0x180) {
        const bool odd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // Without this, the even U+0130 and U+0138 would fold to their unrelated neighbours.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        // U+0141 is odd and inside the first stretch, so it folds to U+0142; U+0142 is even there
        // and stays.
        return (c % 2 == 1) == odd ? c + 1 : c;
    }
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    if (c >= 0x490 && c <= 0x4BF)
        return c | 1;
    return c;
}

} // namespace kestrel::codepage
