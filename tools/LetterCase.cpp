#include "LetterCase.h"

#include "ShownText.h"

#include <array>
#include <vector>
#include <cstdint>

namespace kestrel::tool {

namespace {

// Upper case letters and their lower case: every letter of [first, last]
// lower = upper + delta, or, for pairs, the even-offset letters from
// `first` on are upper case and the letter after each its lower case.
struct CaseRange {
    char32_t first;
    char32_t last;
    int delta;
    bool pairs;
};

constexpr std::array<CaseRange, 32> kCaseRanges = {{
    {0x0041, 0x005A, 32, false},    // A-Z
    {0x00C0, 0x00D6, 32, false},    // À-Ö
    {0x00D8, 0x00DE, 32, false},    // Ø-Þ
    {0x0100, 0x012F, 1, true},      // Ā ā ... Į į
    {0x0132, 0x0137, 1, true},      // Ĳ ĳ ... Ķ ķ
    {0x0139, 0x0148, 1, true},      // Ĺ ĺ ... Ň ň
    {0x014A, 0x0177, 1, true},      // Ŋ ŋ ... Ŷ ŷ
    {0x0178, 0x0178, -121, false},  // Ÿ ÿ
    {0x0179, 0x017E, 1, true},      // Ź ź ... Ž ž
    {0x01CD, 0x01DC, 1, true},      // Ǎ ǎ ... Ǜ ǜ
    {0x01DE, 0x01EF, 1, true},      // Ǟ ǟ ... Ǯ ǯ
    {0x01F8, 0x021F, 1, true},      // Ǹ ǹ ... Ȟ ȟ
    {0x0222, 0x0233, 1, true},      // Ȣ ȣ ... Ȳ ȳ
    {0x0246, 0x024F, 1, true},      // Ɇ ɇ ... Ɏ ɏ
    {0x0386, 0x0386, 38, false},    // Ά ά
    {0x0388, 0x038A, 37, false},    // Έ έ ... Ί ί
    {0x038C, 0x038C, 64, false},    // Ό ό
    {0x038E, 0x038F, 63, false},    // Ύ ύ, Ώ ώ
    {0x0391, 0x03A1, 32, false},    // Α-Ρ
    {0x03A3, 0x03AB, 32, false},    // Σ-Ϋ
    {0x03D8, 0x03EF, 1, true},      // Ϙ ϙ ... Ϯ ϯ
    {0x0400, 0x040F, 80, false},    // Ѐ-Џ
    {0x0410, 0x042F, 32, false},    // А-Я
    {0x0460, 0x0481, 1, true},      // Ѡ ѡ ... Ҁ ҁ
    {0x048A, 0x04BF, 1, true},      // Ҋ ҋ ... Ҿ ҿ
    {0x04C0, 0x04C0, 15, false},    // Ӏ ӏ
    {0x04C1, 0x04CE, 1, true},      // Ӂ ӂ ... Ӎ ӎ
    {0x04D0, 0x052F, 1, true},      // Ӑ ӑ ... Ԯ ԯ
    {0x1E00, 0x1E95, 1, true},      // Ḁ ḁ ... Ẕ ẕ
    {0x1EA0, 0x1EFF, 1, true},      // Ạ ạ ... Ỿ ỿ
    {0x1E9E, 0x1E9E, -7615, false}, // ẞ ß
    {0x0130, 0x0130, -199, false},  // İ i (the dot goes)
}};

// Lower case letters whose upper case is no pair of the ranges: ı I, ſ S,
// ς Σ, µ Μ.
struct OneWay {
    char32_t lower;
    char32_t upper;
};
constexpr std::array<OneWay, 4> kUpperOnly = {{{0x0131, 0x0049}, {0x017F, 0x0053}, {0x03C2, 0x03A3}, {0x00B5, 0x039C}}};

constexpr char32_t kSharpS = 0x00DF;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2; // ς

char32_t Lower(char32_t c)
{
    for (const CaseRange& r : kCaseRanges)
        if (c >= r.first && c <= r.last && (!r.pairs || (c - r.first) % 2 == 0))
            return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.delta);
    return c;
}

char32_t Upper(char32_t c)
{
    for (const OneWay& w : kUpperOnly)
        if (c == w.lower)
            return w.upper;
    for (const CaseRange& r : kCaseRanges) {
        // ß and i have upper cases of their own (SS, I); İ and ẞ map one way.
        if (r.first == 0x1E9E || r.first == 0x0130)
            continue;
        const auto upper = static_cast<char32_t>(static_cast<std::int32_t>(c) - r.delta);
        if (upper >= r.first && upper <= r.last && (!r.pairs || (upper - r.first) % 2 == 0))
            return upper;
    }
    return c;
}

bool Cased(char32_t c)
{
    return c == kSharpS || Lower(c) != c || Upper(c) != c;
}

// What ends a word: spaces and punctuation. An apostrophe does not
// (don't, l'amour), nor a digit (4th).
bool EndsWord(char32_t c)
{
    if (c < 0x80)
        return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'');
    return c == 0x00A0 || c == 0x00A1 || c == 0x00AB || c == 0x00BB || c == 0x00BF ||
           (c >= 0x2000 && c <= 0x206F && c != 0x2019) || (c >= 0x3000 && c <= 0x303F);
}

struct Character {
    char32_t code = 0;
    std::string bytes; // as it came, for a character that does not change
};

std::vector<Character> Characters(const std::string& text)
{
    std::vector<Character> out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = static_cast<unsigned char>(text[i]);
        std::size_t n = 1;
        if (cp >= 0x80) {
            n = Utf8SequenceAt(text, i, cp);
            if (n == 0) {
                // No UTF-8: a byte that stays, and no letter.
                n = 1;
                cp = 0xFFFD;
            }
        }
        out.push_back({cp, text.substr(i, n)});
        i += n;
    }
    return out;
}

void Append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<LetterCase> LetterCaseNamed(const std::string& name)
{
    if (name == "upper")
        return LetterCase::Upper;
    if (name == "lower")
        return LetterCase::Lower;
    if (name == "title")
        return LetterCase::Title;
    if (name == "sentence")
        return LetterCase::Sentence;
    return std::nullopt;
}

std::string InLetterCase(const std::string& text, LetterCase how)
{
    const std::vector<Character> characters = Characters(text);
    std::string out;
    out.reserve(text.size());
    bool sentenceStarted = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Character& ch = characters[i];
        const char32_t c = ch.code;
        if (!Cased(c)) {
            out += ch.bytes;
            continue;
        }
        bool upper = how == LetterCase::Upper;
        if (how == LetterCase::Title)
            upper = i == 0 || EndsWord(characters[i - 1].code);
        if (how == LetterCase::Sentence)
            upper = !sentenceStarted;
        sentenceStarted = true;
        if (upper && c == kSharpS) {
            out += how == LetterCase::Upper ? "SS" : "Ss";
        } else if (upper) {
            Append(out, Upper(c));
        } else if (c == kCapitalSigma) {
            // Greek writes the sigma that ends a word as ς.
            const bool afterLetter = i > 0 && Cased(characters[i - 1].code);
            const bool beforeLetter = i + 1 < characters.size() && Cased(characters[i + 1].code);
            Append(out, afterLetter && !beforeLetter ? kFinalSigma : Lower(c));
        } else {
            Append(out, Lower(c));
        }
    }
    return out;
}

} // namespace kestrel::tool
