#include <kestrel/CodePage.h>

#include "codepage/Characters.h"
#include "codepage/Latin1Bytes.h"
#include "codepage/LetterStatistics.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <utf8.h>

namespace kestrel {

namespace {

using codepage::CharClass;

// Where two code pages read the bytes alike, the first of this order is
// named: CP1252 before CP1250 for "Don’t" (0x92 is ’ in both).
constexpr std::array<CodePage, 8> kCandidates = {
    CodePage::CP1252,   CodePage::CP1250, CodePage::CP1251, CodePage::KOI8R,
    CodePage::ShiftJIS, CodePage::GBK,    CodePage::Big5,   CodePage::EUCKR,
};

// Weights, per character of the reading; the sum is divided by the number
// of bytes of 0x80 and above, which is the same for every reading.
constexpr double kControl = -3; // nothing that a tag holds
constexpr double kSymbolInWord = -1.5;
constexpr double kLetter = 1; // a letter of the code page's script
constexpr double kForeignLetter = -1;
constexpr double kFrequentPair = 1;
constexpr double kRarePair = -1;
constexpr double kMixedScripts = -2; // "Sшren": Latin and Cyrillic in one word
constexpr double kMixedWithCJK = -1; // "Dxxxente": a kanji inside a Latin word; "CDを" happens
constexpr double kCaseInWord = -1;   // "пЮХБЕР": a lower-case letter before an upper-case one
// Words of capitals only: a wrong Cyrillic page turns case around ("КЕРН"
// for "лето"), and texts are seldom written in capitals.
constexpr double kCapitalsInWord = -1;
// A letter that words seldom begin or end with ("jesieñ" for "jesień"); the
// edges of words count only against a reading, since a text in a script
// without spaces is one long word in an 8-bit reading.
constexpr double kFrequentEdge = 0;
constexpr double kRareEdge = -1;
constexpr double kCJKPunctuation = 0.5;
constexpr double kTypographic = 1; // ’ “ ” – …: what Windows' 8-bit pages hold at 0x80-0x9F
constexpr double kKana = 3;        // a kana is two bytes: 1.5 a byte
constexpr double kHalfKana = -0.5;
constexpr double kFrequentCJK = 3;
constexpr double kOtherHan = 0.5;
constexpr double kOtherHangul = 0.5;

constexpr char32_t kEdge = '_';

enum class Script { Latin, Cyrillic, CJK };

Script ScriptOfPage(CodePage page)
{
    switch (page) {
    case CodePage::CP1251:
    case CodePage::KOI8R:
        return Script::Cyrillic;
    case CodePage::ShiftJIS:
    case CodePage::EUCKR:
    case CodePage::GBK:
    case CodePage::Big5:
        return Script::CJK;
    default:
        return Script::Latin;
    }
}

Script ScriptOf(CharClass c)
{
    if (c == CharClass::Latin)
        return Script::Latin;
    if (c == CharClass::Cyrillic)
        return Script::Cyrillic;
    return Script::CJK;
}

bool IsUpper(char32_t c)
{
    return codepage::Folded(c) != c;
}

double LetterWeight(CodePage page, char32_t c, CharClass cls, const codepage::LetterStatistics& stats)
{
    switch (cls) {
    case CharClass::Kana:
        return kKana;
    case CharClass::HalfKana:
        return kHalfKana;
    case CharClass::Han:
        return stats.frequentCharacter(c) ? kFrequentCJK : kOtherHan;
    case CharClass::Hangul:
        return stats.frequentCharacter(c) ? kFrequentCJK : kOtherHangul;
    default:
        if (c < 0x80)
            return 0;
        return ScriptOf(cls) == ScriptOfPage(page) ? kLetter : kForeignLetter;
    }
}

// How plausible one reading is, summed over its characters.
double Plausibility(CodePage page, const std::u32string& text)
{
    const codepage::LetterStatistics& stats = codepage::StatisticsOf(page);
    double total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const CharClass cls = codepage::ClassOf(c);
        switch (cls) {
        case CharClass::Separator:
            continue;
        case CharClass::Control:
            total += kControl;
            continue;
        case CharClass::Symbol: {
            const bool inWord = i > 0 && i + 1 < text.size() && codepage::IsLetter(codepage::ClassOf(text[i - 1])) &&
                                codepage::IsLetter(codepage::ClassOf(text[i + 1]));
            total += inWord ? kSymbolInWord : 0;
            continue;
        }
        case CharClass::Punctuation:
            // A mark beside ASCII ("Don’t", "“stop”"), where a wrong reading
            // of multi-byte text puts marks beside other 8-bit characters.
            if (c >= 0x3000)
                total += kCJKPunctuation;
            else if ((i == 0 || text[i - 1] < 0x80) || (i + 1 == text.size() || text[i + 1] < 0x80))
                total += kTypographic;
            continue;
        default:
            break;
        }
        total += LetterWeight(page, c, cls, stats);
        const bool first = i == 0 || !codepage::IsLetter(codepage::ClassOf(text[i - 1]));
        const bool last = i + 1 == text.size() || !codepage::IsLetter(codepage::ClassOf(text[i + 1]));
        if (stats.alphabetic && c >= 0x80 && ScriptOf(cls) != Script::CJK) {
            if (first)
                total += stats.frequentPair(kEdge, c) ? kFrequentEdge : kRareEdge;
            if (last)
                total += stats.frequentPair(c, kEdge) ? kFrequentEdge : kRareEdge;
        }
        if (first)
            continue;
        const char32_t before = text[i - 1];
        const CharClass beforeClass = codepage::ClassOf(before);
        if (before < 0x80 && c < 0x80)
            continue;
        const Script a = ScriptOf(beforeClass), b = ScriptOf(cls);
        if (a != b) {
            total += a == Script::CJK || b == Script::CJK ? kMixedWithCJK : kMixedScripts;
            continue;
        }
        if (a == Script::CJK)
            continue;
        total += stats.alphabetic && stats.frequentPair(before, c) ? kFrequentPair : kRarePair;
        if (IsUpper(c))
            total += IsUpper(before) ? kCapitalsInWord : kCaseInWord;
    }
    return total;
}

std::u32string Points(const std::string& utf8)
{
    std::u32string points;
    utf8::unchecked::utf8to32(utf8.begin(), utf8.end(), std::back_inserter(points));
    return points;
}

} // namespace

CodePageGuess DetectCodePage(const ByteString& Bytes)
{
    CodePageGuess guess;
    guess.text = *ReadInCodePage(Bytes, CodePage::Latin1);
    const auto high =
        static_cast<double>(std::count_if(Bytes.begin(), Bytes.end(), [](std::uint8_t b) { return b >= 0x80; }));
    if (high == 0)
        return guess;
    guess.latin1Score = Plausibility(CodePage::Latin1, Points(guess.text)) / high;
    guess.score = guess.latin1Score;

    struct Reading {
        CodePage page;
        std::string text;
        double score;
    };
    std::vector<Reading> readings;
    for (const CodePage page : kCandidates) {
        std::optional<std::string> text = ReadInCodePage(Bytes, page);
        if (!text || *text == guess.text)
            continue;
        if (std::any_of(readings.begin(), readings.end(), [&](const Reading& r) { return r.text == *text; }))
            continue;
        const double score = Plausibility(page, Points(*text)) / high;
        readings.push_back({page, std::move(*text), score});
    }
    if (readings.empty())
        return guess;
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.score > b.score; });
    if (readings[0].score <= guess.latin1Score) {
        guess.runnerUp = readings[0].page;
        guess.runnerUpScore = readings[0].score;
        return guess;
    }
    if (readings.size() > 1) {
        guess.runnerUp = readings[1].page;
        guess.runnerUpScore = readings[1].score;
    }
    guess.page = readings[0].page;
    guess.text = std::move(readings[0].text);
    guess.score = readings[0].score;
    guess.sure = guess.score - guess.latin1Score >= kCodePageMargin &&
                 (readings.size() == 1 || guess.score - guess.runnerUpScore >= kCodePageMargin / 2);
    return guess;
}

CodePageGuess DetectLatin1TextCodePage(const std::string& Latin1Text)
{
    if (std::optional<ByteString> bytes = codepage::Latin1Bytes(Latin1Text))
        return DetectCodePage(*bytes);
    CodePageGuess guess;
    guess.text = Latin1Text;
    return guess;
}

} // namespace kestrel
