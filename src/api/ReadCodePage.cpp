#include <kestrel/CodePage.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include "collections/FramesV2State.h"
#include "id3v2/Document.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/TextEncoding.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// A string of an ISO-8859-1 field as `page` reads it; one that is no text
// of the page stays as it is.
void ReadInPage(std::string& text, CodePage page)
{
    if (std::optional<std::string> inPage = ReadLatin1TextInCodePage(text, page))
        text = std::move(*inPage);
}

} // namespace

std::string ID3Tag::ReadCodePageV2() const
{
    return CodePageName(state_->eReadPageV2);
}

void ID3Tag::ReadCodePageV2(std::string NewReadCodePageV2)
{
    const std::optional<CodePage> page = FindCodePage(NewReadCodePageV2);
    if (!page)
        throw Error(kInvalidArgument, "Invalid procedure call or argument: no code page " + NewReadCodePageV2);
    state_->eReadPageV2 = *page;
}

std::shared_ptr<kestrel::FramesV2>
ID3Tag::State::ListingInCodePage(const std::shared_ptr<const id3v2::Document>& document, CodePage page)
{
    std::shared_ptr<kestrel::FramesV2> listing = FramesV2::State::FromDocument(document);
    if (!listing || page == CodePage::Latin1)
        return listing;
    for (const auto& frame : listing->state_->mcolItems) {
        FrameV2::State& item = *frame->state_;
        // A frame without an encoding byte lists 0 too, with no strings to read.
        if (!item.mbParsed || item.mlEncoding != id3v2::kLatin1)
            continue;
        ReadInPage(item.msDescription, page);
        for (std::string& text : item.mcolTexts)
            ReadInPage(text, page);
    }
    return listing;
}

// The records keep bChanged as it was: a frame the client leaves alone is
// written back from the bytes read.
void ID3Tag::State::ReadRecordsInCodePage()
{
    if (eReadPageV2 == CodePage::Latin1 || !colFramesV2 || !docV2)
        return;
    for (const auto& record : *colFramesV2) {
        const id3v2::DocumentFrame* frame = record->hFrame != 0 ? docV2->find(record->hFrame) : nullptr;
        const id3v2::FrameBody* body =
            frame && frame->source && frame->source->readable ? id3v2::BodyOf(*frame) : nullptr;
        if (!body || !frame->layout || !frame->layout->has(id3v2::Field::Encoding) || body->encoding != id3v2::kLatin1)
            continue;
        ReadInPage(record->sDescription, eReadPageV2);
        // The URL of WXXX is ISO-8859-1 whatever its encoding byte says.
        const bool encodedText = frame->layout->has(id3v2::Field::Text) || frame->layout->has(id3v2::Field::TextList);
        if (encodedText && record->vValue.kind() == Value::Kind::Text) {
            std::string text = record->vValue.text();
            ReadInPage(text, eReadPageV2);
            record->vValue = Value(text);
        }
    }
}

} // namespace kestrel
