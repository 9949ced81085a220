// Any bytes as a field marked ISO-8859-1 through the detector and the reads
// in every code page. None may crash or read out of bounds; the detector's
// text is its page's reading, and a sure guess is never ISO-8859-1.
#include <kestrel/CodePage.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kestrel::ByteString bytes(data, data + size);
    for (const kestrel::CodePage page : kestrel::CodePages())
        kestrel::ReadInCodePage(bytes, page);
    const kestrel::CodePageGuess guess = kestrel::DetectCodePage(bytes);
    if (guess.sure && guess.page == kestrel::CodePage::Latin1)
        std::abort();
    if (kestrel::ReadInCodePage(bytes, guess.page) != guess.text)
        std::abort();
    return 0;
}
