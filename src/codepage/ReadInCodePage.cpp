#include <kestrel/CodePage.h>

#include "codepage/CodePageNames.h"
#include "codepage/Latin1Bytes.h"
#include "core/Latin1.h"

#include <array>
#include <cerrno>
#include <iconv.h>

#include <utf8.h>

namespace kestrel {

namespace {

// One converter per code page and thread, opened when first needed: a scan
// reads every field in every candidate code page. iconv_t keeps state
// between calls, so threads do not share them.
class Converters {
public:
    ~Converters()
    {
        for (iconv_t c : open_)
            if (c != kNone)
                iconv_close(c);
    }

    iconv_t get(CodePage page)
    {
        iconv_t& c = open_[static_cast<std::size_t>(page)];
        if (c == kNone)
            c = iconv_open("UTF-8", codepage::IconvName(page));
        else
            iconv(c, nullptr, nullptr, nullptr, nullptr);
        return c;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    std::array<iconv_t, static_cast<std::size_t>(CodePage::Big5) + 1> open_ = [] {
        std::array<iconv_t, static_cast<std::size_t>(CodePage::Big5) + 1> none;
        none.fill(kNone);
        return none;
    }();
};

std::string Latin1ToUtf8(const ByteString& bytes)
{
    return latin1::ToUtf8(std::string(bytes.begin(), bytes.end()));
}

} // namespace

std::optional<std::string> ReadInCodePage(const ByteString& Bytes, CodePage Page)
{
    if (Page == CodePage::Latin1)
        return Latin1ToUtf8(Bytes);
    thread_local Converters converters;
    iconv_t c = converters.get(Page);
    if (c == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // No character of these code pages takes more than 4 bytes of UTF-8,
    // nor any byte more than 3.
    std::string out(Bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(Bytes.data()));
    std::size_t inLeft = Bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    while (inLeft > 0) {
        if (iconv(c, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
            break;
        // EINVAL: a multi-byte character cut off at the end.
        if (errno != EINVAL)
            return std::nullopt;
        inLeft = 0;
    }
    out.resize(out.size() - toLeft);
    // glibc's converters give valid UTF-8; a reading that does not is none.
    if (!utf8::is_valid(out.begin(), out.end()))
        return std::nullopt;
    return out;
}

std::optional<std::string> ReadLatin1TextInCodePage(const std::string& Latin1Text, CodePage Page)
{
    std::optional<ByteString> bytes = codepage::Latin1Bytes(Latin1Text);
    if (!bytes)
        return std::nullopt;
    return ReadInCodePage(*bytes, Page);
}

namespace codepage {

std::optional<ByteString> Latin1Bytes(const std::string& text)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return std::nullopt;
    ByteString bytes;
    bytes.reserve(text.size());
    for (auto it = text.begin(); it != text.end();) {
        const std::uint32_t point = utf8::unchecked::next(it);
        if (point > 0xFF)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(point));
    }
    return bytes;
}

} // namespace codepage

} // namespace kestrel
