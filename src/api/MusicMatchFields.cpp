#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cctype>

#include "legacy/FrameKinds.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// MusicMatch jukebox keeps its custom fields in comment frames told apart by
// these descriptions, written exactly so.
constexpr const char* kTempo = "MusicMatch_Tempo";
constexpr const char* kMood = "MusicMatch_Mood";
constexpr const char* kSituation = "MusicMatch_Situation";
constexpr const char* kPreference = "MusicMatch_Preference";

} // namespace

// The property shows the frame list, not the text assigned since the last
// read: that one waits in its member until an update writes it.
std::string ID3Tag::TempoV2() const
{
    return state_->FindFrameValue(kFrameComment, kTempo).text();
}
std::string ID3Tag::MoodV2() const
{
    return state_->FindFrameValue(kFrameComment, kMood).text();
}
std::string ID3Tag::SituationV2() const
{
    return state_->FindFrameValue(kFrameComment, kSituation).text();
}
std::string ID3Tag::PreferenceV2() const
{
    return state_->FindFrameValue(kFrameComment, kPreference).text();
}

void ID3Tag::TempoV2(std::string newTempoV2)
{
    state_->sTempoV2 = std::move(newTempoV2);
    state_->bTempoV2Changed = true;
}

void ID3Tag::MoodV2(std::string newMoodV2)
{
    state_->sMoodV2 = std::move(newMoodV2);
    state_->bMoodV2Changed = true;
}

void ID3Tag::SituationV2(std::string newSituationV2)
{
    state_->sSituationV2 = std::move(newSituationV2);
    state_->bSituationV2Changed = true;
}

void ID3Tag::PreferenceV2(std::string newPreferenceV2)
{
    state_->sPreferenceV2 = std::move(newPreferenceV2);
    state_->bPreferenceV2Changed = true;
}

// An empty text marks the field's frame deleted; a new field's frame is
// appended, in the order tempo, mood, situation, preference.
void ID3Tag::State::MusicMatchFieldsToFrames()
{
    if (bTempoV2Changed)
        SetFrameValue(kFrameComment, Value(sTempoV2), kTempo);
    if (bMoodV2Changed)
        SetFrameValue(kFrameComment, Value(sMoodV2), kMood);
    if (bSituationV2Changed)
        SetFrameValue(kFrameComment, Value(sSituationV2), kSituation);
    if (bPreferenceV2Changed)
        SetFrameValue(kFrameComment, Value(sPreferenceV2), kPreference);
}

// Every comment whose description starts with "MUSICMATCH" in any case
// belongs to that software, also those of fields it has beyond the four.
bool ID3Tag::State::IsMusicMatchDescription(const std::string& description)
{
    constexpr std::string_view kPrefix = "MUSICMATCH";
    return description.size() >= kPrefix.size() &&
           std::equal(kPrefix.begin(), kPrefix.end(), description.begin(),
                      [](char p, char d) { return p == std::toupper(static_cast<unsigned char>(d)); });
}

} // namespace kestrel
