#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <kestrel/Export.h>
#include <kestrel/Value.h>

namespace kestrel {

/// \addtogroup utilities
/// @{

class FrameV2;

/// The 8-bit and multi-byte code pages that taggers of the Windows era wrote
/// into frames marked ISO-8859-1 (and into ID3v1 trailers), which other
/// readers then show as mojibake ("Ïðèâåò" for "Привет").
///
/// How a frame marked ISO-8859-1 is read is the client's choice: as the
/// format says (every byte one character of ISO-8859-1, what every member of
/// ID3Tag and FrameV2 gives), or for one read in a code page the client names
/// (ReadFrameText, ReadInCodePage). DetectCodePage tells which code page makes
/// plausible text of such bytes; nothing is changed by any of these.
/// Conversion is glibc's iconv.
enum class CodePage : std::uint8_t {
    Latin1,   ///< ISO-8859-1, as the format says
    CP1250,   ///< Windows Central European (Polish, Czech, Slovak, Hungarian, ...)
    CP1251,   ///< Windows Cyrillic
    CP1252,   ///< Windows Western: ISO-8859-1 with typographic marks at 0x80-0x9F
    KOI8R,    ///< KOI8-R, Russian
    ShiftJIS, ///< Shift-JIS as Windows has it (CP932: 0x5C is the backslash)
    EUCKR,    ///< EUC-KR with Windows' extension (CP949, every Hangul syllable)
    GBK,      ///< GBK, simplified Chinese (a superset of GB2312)
    Big5,     ///< Big5, traditional Chinese
};

/// Every code page above, Latin1 first.
KESTREL_API std::span<const CodePage> CodePages();
/// "ISO-8859-1", "CP1250", "CP1251", "CP1252", "KOI8-R", "Shift-JIS",
/// "EUC-KR", "GBK", "Big5".
KESTREL_API std::string CodePageName(CodePage Page);
/// The code page of a name, case and punctuation aside ("cp1251",
/// "windows-1251", "koi8r", "sjis", "shift_jis", "cp932", "euc-kr", "cp949",
/// "gb2312", "big5", "latin1", "iso8859-1"); nothing for another name.
KESTREL_API std::optional<CodePage> FindCodePage(const std::string& Name);

/// The bytes read in the code page, as UTF-8; nothing when they are no text
/// of it (a byte or sequence that the code page does not define). A
/// multi-byte character cut off at the very end, as a 30-byte ID3v1 field
/// cuts one, is left out. Latin1 reads every byte.
KESTREL_API std::optional<std::string> ReadInCodePage(const ByteString& Bytes, CodePage Page);
/// The same for a text as the library gives a field read as ISO-8859-1
/// (FrameV2::Text of an encoding-0 frame, TitleV1): its characters are the
/// bytes of the field. Nothing for a text with a character past U+00FF,
/// which no ISO-8859-1 field gives.
KESTREL_API std::optional<std::string> ReadLatin1TextInCodePage(const std::string& Latin1Text, CodePage Page);

/// What the detector makes of a field's bytes.
struct CodePageGuess {
    /// The code page whose reading is most plausible, Latin1 when no other
    /// beats it or the bytes are all ASCII (which every code page reads
    /// alike).
    CodePage page = CodePage::Latin1;
    /// The bytes read in `page`.
    std::string text;
    /// How plausible the readings are, per byte of 0x80 and above: letters
    /// of the code page's scripts and frequent letter pairs (frequent
    /// characters in the Chinese, Japanese and Korean pages) count for it;
    /// control characters, letters of two scripts in one word, symbols
    /// inside words and rare pairs against it. Readings that fail count as
    /// far below any other.
    double score = 0;
    double latin1Score = 0; ///< the score of the ISO-8859-1 reading
    /// The runner-up among the other code pages (one whose reading differs
    /// from `page`'s), and its score; Latin1 and 0 when there is none.
    CodePage runnerUp = CodePage::Latin1;
    double runnerUpScore = 0; ///< the runner-up's score
    /// True when `page` is not Latin1 and its score beats latin1Score by
    /// kCodePageMargin and the runner-up's by half of it: then the bytes are
    /// taken to be text of `page`. A guess that is not sure is for a person
    /// to judge.
    bool sure = false;
};

/// The margin, in score per byte of 0x80 and above, by which a code page
/// must beat ISO-8859-1 for a sure guess.
inline constexpr double kCodePageMargin = 0.75;

/// The code page of a field's bytes. Changes nothing.
KESTREL_API CodePageGuess DetectCodePage(const ByteString& Bytes);
/// The same for a text read as ISO-8859-1 (see ReadLatin1TextInCodePage); a
/// text with a character past U+00FF is no such text: Latin1, not sure.
KESTREL_API CodePageGuess DetectLatin1TextCodePage(const std::string& Latin1Text);

/// The texts of a frame as one read in a code page gives them: a frame whose
/// encoding byte says ISO-8859-1 (0) has its description and texts read in
/// `Page` (a string that is no text of it stays as ISO-8859-1 gives it,
/// `readable` false); a Unicode frame, or a frame without an encoding byte,
/// gives them as FrameV2 does. The frame is not changed.
struct FrameText {
    std::string description;        ///< UTF-8
    std::vector<std::string> texts; ///< UTF-8, one by one
    bool readable = true;           ///< false where a string is no text of the code page
};
/// The description and texts of `Frame` read in `Page` (see FrameText).
///
/// \code
/// for (const auto& frame : *tag.FramesV2())
///     std::cout << kestrel::DisplayJoin(kestrel::ReadFrameText(*frame, kestrel::CodePage::CP1251).texts) << '\n';
/// \endcode
KESTREL_API FrameText ReadFrameText(const FrameV2& Frame, CodePage Page);

/// @}

} // namespace kestrel
