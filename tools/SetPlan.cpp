#include "SetPlan.h"

#include "CommentText.h"

#include <kestrel/Catalogue.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>

namespace kestrel::tool {

namespace {

// The frame of the listing is one that RemoveFramesV2(id, key) takes.
bool Taken(const FrameV2& frame, const std::string& id, const std::string& key)
{
    const std::string field = ListedFrameField(frame);
    const bool ofId = frame.ID() == id || field == id || field.rfind(id + " ", 0) == 0;
    return ofId && (key.empty() || frame.Description() == key || frame.Owner() == key || frame.Email() == key);
}

// The play count that the file's POPM of that e-mail keeps, so that a new
// rating keeps it; -1 where it keeps none (its body ends with the rating).
double KeptCount(ID3Tag& tag, const std::string& email)
{
    for (const auto& frame : *tag.FramesV2())
        if ((frame->ID() == "POPM" || frame->ID() == "POP") && frame->Email() == email &&
            frame->Body().size() > email.size() + 2)
            return frame->Counter();
    return -1;
}

} // namespace

void SetPlan::Apply(const V1& v1, ID3Tag& tag)
{
    if (v1.title)
        tag.TitleV1(*v1.title);
    if (v1.artist)
        tag.ArtistV1(*v1.artist);
    if (v1.album)
        tag.AlbumV1(*v1.album);
    if (v1.year)
        tag.YearV1(*v1.year);
    if (v1.comment)
        tag.CommentsV1(*v1.comment);
    if (v1.track)
        tag.TrackV1(*v1.track);
    if (v1.genre)
        tag.GenreV1(*v1.genre);
}

void SetPlan::Apply(const V2& v2, ID3Tag& tag, bool v24)
{
    // Removals first: a frame of an id removed and then set is the new one.
    for (const auto& [id, key] : v2.deletions)
        tag.RemoveFramesV2(id, key);
    for (const auto& [description, text] : v2.userTexts)
        tag.SetUserTextV2(description, text);
    for (const auto& [description, url] : v2.userLinks)
        tag.SetUserURLV2(description, url);
    if (v2.lyrics)
        tag.SetLyricsV2(*v2.lyrics, v2.lyricsDescription, v2.language);
    if (v2.syncedLyrics)
        tag.SetSyncedLyricsV2(*v2.syncedLyrics, v2.syncedDescription, v2.language);
    for (const auto& [name, value] : v2.frames)
        tag.SetFrameV2(name, value);
    for (const auto& [name, values] : v2.texts)
        tag.SetTextsV2(name, values, v2.v23Separator);
    for (const RatingChange& rating : v2.ratings) {
        // A POPM removed first keeps no count for the new one.
        const bool removed = std::any_of(v2.deletions.begin(), v2.deletions.end(), [&](const Described& d) {
            return d.first == "POPM" && (d.second.empty() || d.second == rating.email);
        });
        const double kept = removed ? -1 : KeptCount(tag, rating.email);
        tag.SetRatingV2(rating.email, rating.rating, rating.count ? *rating.count : kept);
    }
    if (v2.date) {
        // ID3v2.3 holds the year in TYER, four digits, and the day in TDAT;
        // in 2.4 TYER stands for TDRC, which takes the whole date. A day
        // left from an older date would go with the new year.
        for (const Catalogue::DateFrame& frame : Catalogue::DateFrames(v2.date->text, v24 ? 4 : 3))
            tag.SetFrameV2(std::string(frame.id), Value(frame.text));
    }
    if (v2.comment)
        SetCommentText(*tag.CommentsV2(), "", *v2.comment, v2.language); // the comment without description
    if (v2.tempo)
        tag.TempoV2(*v2.tempo);
    if (v2.mood)
        tag.MoodV2(*v2.mood);
    if (v2.situation)
        tag.SituationV2(*v2.situation);
    if (v2.preference)
        tag.PreferenceV2(*v2.preference);
}

DescribedFields SetPlan::SetFrames(const V2& v2)
{
    DescribedFields set;
    for (const auto& userText : v2.userTexts)
        set.userTexts.push_back(userText.first);
    for (const auto& userLink : v2.userLinks)
        set.userLinks.push_back(userLink.first);
    // A new frame without a language gets XXX.
    if (v2.lyrics)
        set.lyrics.emplace_back(v2.language.empty() ? "XXX" : v2.language, v2.lyricsDescription);
    if (v2.syncedLyrics)
        set.syncedLyrics.emplace_back(v2.language.empty() ? "XXX" : v2.language, v2.syncedDescription);
    for (const RatingChange& rating : v2.ratings)
        set.ratings.push_back(rating.email);
    return set;
}

std::vector<std::string> SetPlan::RemovedFields(const V2& v2, ID3Tag& tag)
{
    std::vector<std::string> removed;
    const auto listing = tag.FramesV2();
    for (const auto& [id, key] : v2.deletions) {
        if (key.empty())
            removed.push_back(id); // the field of a frame reached by name
        for (const auto& frame : *listing)
            if (Taken(*frame, id, key))
                removed.push_back(ListedFrameField(*frame));
    }
    for (const auto& [description, text] : v2.userTexts)
        if (text.empty())
            removed.push_back(UserTextField(description));
    for (const auto& [description, url] : v2.userLinks)
        if (url.empty())
            removed.push_back(UserLinkField(description));
    if (v2.lyrics && v2.lyrics->empty())
        for (const auto& frame : *listing)
            if (Taken(*frame, "USLT", v2.lyricsDescription) && frame->Description() == v2.lyricsDescription &&
                (v2.language.empty() || frame->Language() == v2.language))
                removed.push_back(ListedFrameField(*frame));
    // What the changes set again after a removal stays.
    std::vector<std::string> set;
    for (const auto& [description, text] : v2.userTexts)
        if (!text.empty())
            set.push_back(UserTextField(description));
    for (const auto& [description, url] : v2.userLinks)
        if (!url.empty())
            set.push_back(UserLinkField(description));
    for (const auto& [name, value] : v2.frames)
        if (!value.empty())
            set.push_back(name);
    for (const auto& [name, values] : v2.texts)
        set.push_back(name);
    for (const RatingChange& rating : v2.ratings)
        set.push_back(RatingField(rating.email));
    if (v2.lyrics && !v2.lyrics->empty())
        for (const auto& frame : *listing)
            if (Taken(*frame, "USLT", v2.lyricsDescription) && frame->Description() == v2.lyricsDescription)
                set.push_back(ListedFrameField(*frame));
    std::erase_if(removed,
                  [&](const std::string& field) { return std::find(set.begin(), set.end(), field) != set.end(); });
    return removed;
}

} // namespace kestrel::tool
