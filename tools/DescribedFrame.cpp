/*
 * Lists the frames of a tag that are told apart by description or by their own id, and names,
 * reads and writes each through the tag object. DescribedFrames builds the keys; the three methods
 * then choose the matching call by the catalogue's kind of the id.
 */
#include "DescribedFrame.h"

#include "TagFields.h"

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>

namespace kestrel::tool {

namespace {

// TXXX, WXXX and USLT.
bool ByDescription(FrameKind kind)
{
    // The kinds here are the cases of the three switches below; a kind added to one place needs
    // the others too, or its description is ignored.
    return kind == FrameKind::UserText || kind == FrameKind::UserLink || kind == FrameKind::Lyrics;
}

} // namespace

std::string DescribedFrame::Label() const
{
    switch (Catalogue::KindOf(id)) {
    case FrameKind::UserText:
        return UserTextField(description);
    case FrameKind::UserLink:
        return UserLinkField(description);
    case FrameKind::Lyrics:
        return LyricsField(language, description);
    default:
        return id;
    }
}

std::string DescribedFrame::ReadFrom(const ID3Tag& tag) const
{
    switch (Catalogue::KindOf(id)) {
    case FrameKind::UserText:
        return tag.GetUserTextV2(description);
    case FrameKind::UserLink:
        return tag.GetUserURLV2(description);
    case FrameKind::Lyrics:
        // Description comes before language here, the reverse of LyricsField, while SetLyricsV2
        // takes the text first.
        return tag.GetLyricsV2(description, language);
    default:
        return tag.GetFrameV2(id).text();
    }
}

void DescribedFrame::WriteTo(ID3Tag& tag, const std::string& text) const
{
    switch (Catalogue::KindOf(id)) {
    case FrameKind::UserText:
        tag.SetUserTextV2(description, text);
        break;
    case FrameKind::UserLink:
        tag.SetUserURLV2(description, text);
        break;
    case FrameKind::Lyrics:
        tag.SetLyricsV2(text, description, language);
        break;
    default:
        tag.SetFrameV2(id, Value(text));
    }
}

std::vector<DescribedFrame> DescribedFrames(const FramesV2& frames)
{
    std::vector<DescribedFrame> found;
    for (const std::shared_ptr<FrameV2>& frame : frames) {
        // A body that did not parse has no description to go by.
        if (!frame->Parsed())
            continue;
        const std::string id = Catalogue::LaterID(frame->ID());
        const std::optional<CatalogueRow> row = Catalogue::Find(id);
        // A row counts only where its own id is exactly this one.
        if (!row || row->ID() != id)
            continue;
        DescribedFrame described;
        // The language is kept only where it is part of the key; elsewhere it stays empty, so it
        // cannot split one frame into two.
        if (ByDescription(row->Kind()))
            described = {id, frame->Description(),
                         row->KeyRule() == FrameKeyRule::DescriptionAndLanguage ? frame->Language() : std::string()};
        // Frames reached by their own id; the recording time goes by the date rule.
        else if (row->ReachedByName() && row->Number() == 0 && !Catalogue::IsDateFrame(id))
            described = {id, {}, {}};
        else
            continue;
        // Compares id, description and language: two TXXX frames with one description give one
        // entry, USLT in "eng" and "deu" give two.
        if (std::find(found.begin(), found.end(), described) == found.end())
            found.push_back(std::move(described));
    }
    return found;
}

} // namespace kestrel::tool
