#include <kestrel/CodePage.h>
#include <kestrel/FramesV2.h>

namespace kestrel {

namespace {

std::string InCodePage(const std::string& latin1Text, CodePage page, bool& readable)
{
    if (std::optional<std::string> text = ReadLatin1TextInCodePage(latin1Text, page))
        return std::move(*text);
    readable = false;
    return latin1Text;
}

} // namespace

FrameText ReadFrameText(const FrameV2& Frame, CodePage Page)
{
    FrameText out{Frame.Description(), Frame.Texts(), true};
    // A frame without an encoding byte gives 0 too; it has no description
    // nor texts to read either.
    if (Frame.Encoding() != 0 || Page == CodePage::Latin1)
        return out;
    out.description = InCodePage(out.description, Page, out.readable);
    for (std::string& text : out.texts)
        text = InCodePage(text, Page, out.readable);
    return out;
}

} // namespace kestrel
