/*
 * Builds keys for frames that a catalogue name does not reach, and labels, reads or writes a frame
 * through such a key. A key holds no text, so one listed from a source tag can be read there and
 * written to another tag, as copying does.
 */
#include "DescribedFrame.h"

#include "TagFields.h"

#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include "frames/ExtendedFrameIDs.h"
#include "id3v2/V22FrameIDs.h"

#include <algorithm>

namespace kestrel::tool {

namespace {

bool ByDescription(const std::string& id)
{
    return id == "TXXX" || id == "WXXX" || id == "USLT";
}

} // namespace

std::string DescribedFrame::Label() const
{
    if (id == "TXXX")
        return UserTextField(description);
    if (id == "WXXX")
        return UserLinkField(description);
    if (id == "USLT")
        return LyricsField(language, description);
    return id;
}

std::string DescribedFrame::ReadFrom(const ID3Tag& tag) const
{
    if (id == "TXXX")
        return tag.GetUserTextV2(description);
    if (id == "WXXX")
        return tag.GetUserURLV2(description);
    if (id == "USLT")
        return tag.GetLyricsV2(description, language);
    return tag.GetFrameV2(id).text();
}

// The text goes first for lyrics but after the description for user texts and links.
void DescribedFrame::WriteTo(ID3Tag& tag, const std::string& text) const
{
    if (id == "TXXX")
        tag.SetUserTextV2(description, text);
    else if (id == "WXXX")
        tag.SetUserURLV2(description, text);
    else if (id == "USLT")
        tag.SetLyricsV2(text, description, language);
    else
        tag.SetFrameV2(id, Value(text));
}

std::vector<DescribedFrame> DescribedFrames(const FramesV2& frames)
{
    std::vector<DescribedFrame> found;
    for (const std::shared_ptr<FrameV2>& frame : frames) {
        // A body that did not parse has no description to go by.
        if (!frame->Parsed())
            continue;
        // Mapped before the tests below, which know four-letter ids only: a 2.2 TXX is handled as
        // TXXX.
        const std::string id = id3v2::V23FormOfID(frame->ID());
        DescribedFrame described;
        // The language is filled for USLT alone, so it never tells two other frames apart.
        if (ByDescription(id))
            described = {id, frame->Description(), id == "USLT" ? frame->Language() : std::string()};
        else if (modConst::IsExtendedFrameID(id) && id != "TDRC")
            described = {id, {}, {}};
        else
            continue;
        // Compares id, description and language: two TXXX of one description give one entry, USLT
        // in eng and deu give two.
        if (std::find(found.begin(), found.end(), described) == found.end())
            found.push_back(std::move(described));
    }
    return found;
}

} // namespace kestrel::tool
