#include "codepage/CodePageNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kestrel {

namespace {

struct PageRow {
    CodePage page;
    const char* name;  // as the library shows it
    const char* iconv; // as glibc's iconv takes it
    // Other names that taggers and users give it, lower case without
    // punctuation; the name itself is found the same way.
    std::array<const char*, 4> aliases;
};

// Shift-JIS and EUC-KR are read as Windows wrote them: CP932 keeps 0x5C
// the backslash (SHIFT_JIS makes it a yen sign inside ASCII text), CP949
// holds the Hangul syllables that EUC-KR lacks.
constexpr std::array<PageRow, 9> kPages = {{
    {CodePage::Latin1, "ISO-8859-1", "ISO-8859-1", {"latin1", "iso88591", "l1", "88591"}},
    {CodePage::CP1250, "CP1250", "CP1250", {"windows1250", "win1250", "", ""}},
    {CodePage::CP1251, "CP1251", "CP1251", {"windows1251", "win1251", "", ""}},
    {CodePage::CP1252, "CP1252", "CP1252", {"windows1252", "win1252", "", ""}},
    {CodePage::KOI8R, "KOI8-R", "KOI8-R", {"koi8", "", "", ""}},
    {CodePage::ShiftJIS, "Shift-JIS", "CP932", {"sjis", "cp932", "windows31j", "mskanji"}},
    {CodePage::EUCKR, "EUC-KR", "CP949", {"cp949", "uhc", "ksc5601", "windows949"}},
    {CodePage::GBK, "GBK", "GBK", {"gb2312", "cp936", "euccn", "windows936"}},
    {CodePage::Big5, "Big5", "BIG5", {"cp950", "windows950", "", ""}},
}};

constexpr std::array<CodePage, kPages.size()> kOrder = {
    CodePage::Latin1,   CodePage::CP1250, CodePage::CP1251, CodePage::CP1252, CodePage::KOI8R,
    CodePage::ShiftJIS, CodePage::EUCKR,  CodePage::GBK,    CodePage::Big5,
};

const PageRow& RowOf(CodePage page)
{
    return kPages[static_cast<std::size_t>(page) < kPages.size() ? static_cast<std::size_t>(page) : 0];
}

std::string Folded(const std::string& name)
{
    std::string folded;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return folded;
}

} // namespace

std::span<const CodePage> CodePages()
{
    return kOrder;
}

std::string CodePageName(CodePage Page)
{
    return RowOf(Page).name;
}

std::optional<CodePage> FindCodePage(const std::string& Name)
{
    const std::string wanted = Folded(Name);
    if (wanted.empty())
        return std::nullopt;
    for (const PageRow& row : kPages) {
        if (Folded(row.name) == wanted ||
            std::any_of(row.aliases.begin(), row.aliases.end(), [&](const char* a) { return wanted == a; }))
            return row.page;
    }
    return std::nullopt;
}

namespace codepage {

const char* IconvName(CodePage page)
{
    return RowOf(page).iconv;
}

} // namespace codepage

} // namespace kestrel
