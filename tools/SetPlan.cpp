#include "SetPlan.h"

#include "CommentText.h"

#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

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
    for (const auto& [name, value] : v2.frames)
        tag.SetFrameV2(name, value);
    if (v2.date) {
        // ID3v2.3 holds the year in TYER, four digits, and the day in TDAT;
        // in 2.4 TYER stands for TDRC, which takes the whole date. A day
        // left from an older date would go with the new year.
        tag.SetFrameV2("TYER", Value(v24 ? v2.date->text : v2.date->year));
        tag.SetFrameV2("TDAT", Value(v24 ? "" : v2.date->dayMonth));
    }
    if (v2.comment)
        SetCommentText(*tag.CommentsV2(), "", *v2.comment, v2.commentLanguage); // the comment without description
    if (v2.tempo)
        tag.TempoV2(*v2.tempo);
    if (v2.mood)
        tag.MoodV2(*v2.mood);
    if (v2.situation)
        tag.SituationV2(*v2.situation);
    if (v2.preference)
        tag.PreferenceV2(*v2.preference);
}

} // namespace kestrel::tool
