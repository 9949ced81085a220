/*
 * Gets and sets the frames that a tag may hold several of, told apart by description: user texts,
 * user URLs and, with a language as well, lyrics. The setters work on the records of the shared
 * frame list and delete further matches, so that one frame per key remains; UpdateID3v2Tag later
 * renders those records into the file. User texts and URLs go through SetSoleFrameValue, while
 * lyrics have a loop of their own because of the language.
 */
#include <kestrel/ID3Tag.h>

#include "legacy/FrameKinds.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// ISO 639-2 has "XXX" for a language that is not known.
constexpr const char* kUnknownLanguage = "XXX";

// An empty language matches whichever the frame has. Deleted records match too, which lets
// SetLyricsV2 bring one back.
bool IsLyricsOf(const clsID3Frame& frame, const std::string& description, const std::string& language)
{
    return frame.IsOfKind(kFrameLyrics) && frame.sDescription == description &&
           (language.empty() || frame.vLanguage.text() == language);
}

} // namespace

void ID3Tag::State::SetSoleFrameValue(std::int32_t frameId, const kestrel::Value& newValue,
                                      const std::string& description)
{
    // The value is set first; the loop then passes over the first match and deletes the later
    // ones.
    SetFrameValue(frameId, newValue, description);
    bool first = true;
    for (const auto& frame : Frames()) {
        if (!frame->IsOfKind(frameId) || frame->sDescription != description)
            continue;
        if (!first) {
            frame->bChanged = true;
            frame->Delete();
        }
        first = false;
    }
}

std::string ID3Tag::GetUserTextV2(const std::string& Description) const
{
    return state_->FindFrameValue(kFrameUserText, Description).text();
}

std::int32_t ID3Tag::SetUserTextV2(const std::string& Description, const std::string& Text)
{
    state_->SetSoleFrameValue(kFrameUserText, Value(Text), Description);
    return 0;
}

std::string ID3Tag::GetUserURLV2(const std::string& Description) const
{
    return state_->FindFrameValue(kFrameUserUrl, Description).text();
}

std::int32_t ID3Tag::SetUserURLV2(const std::string& Description, const std::string& URL)
{
    state_->SetSoleFrameValue(kFrameUserUrl, Value(URL), Description);
    return 0;
}

std::string ID3Tag::GetLyricsV2(const std::string& Description, const std::string& Language) const
{
    if (state_->colFramesV2)
        for (const auto& frame : *state_->colFramesV2)
            if (IsLyricsOf(*frame, Description, Language))
                return frame->vValue.text();
    return {};
}

std::int32_t ID3Tag::SetLyricsV2(const std::string& Lyrics, const std::string& Description, const std::string& Language)
{
    FrameList& frames = state_->Frames();
    clsID3Frame* found = nullptr;
    for (const auto& frame : frames) {
        // Once a frame is found, its language replaces the one asked for. With Language "" and
        // frames "eng", "deu", "eng", new lyrics go into the first, "deu" stays and the last is
        // deleted.
        if (!IsLyricsOf(*frame, Description, found ? found->vLanguage.text() : Language))
            continue;
        // `found` is set after this test, so the first match is deleted just when the lyrics are
        // empty.
        if (found || Lyrics.empty()) {
            frame->bChanged = true;
            frame->Delete();
        }
        if (!found)
            found = frame.get();
    }
    if (found && !Lyrics.empty()) {
        // Must be worked out before the assignments below overwrite what it compares. Setting the
        // same text and language again on a live record adds no change, and an earlier change
        // stays marked.
        found->bChanged = found->bChanged || found->bDeleted || found->vValue.text() != Lyrics ||
                          (!Language.empty() && found->vLanguage.text() != Language);
        found->bDeleted = false;
        found->vValue = Value(Lyrics);
        if (!Language.empty())
            found->vLanguage = Value(Language);
    } else if (!found && !Lyrics.empty()) {
        state_->AddFrame(kFrameLyrics, Value(Lyrics), Description).vLanguage =
            Value(Language.empty() ? kUnknownLanguage : Language);
    }
    return 0;
}

} // namespace kestrel
