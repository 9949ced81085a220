/*
 * Maps the late-bound names of the tag object to its C++ members: file operations, V1 and V2
 * properties, audio properties and frame-level calls. The factories Method, Get, Let and Set turn
 * member pointers into rows, and ClassBinding splits the rows into a description and a list of
 * callables. A call is resolved by name or dispatch id, together with its call kind, to a row
 * position, and BoundObject runs the callable at that position on its target. Arguments and
 * results take their types from the C++ signatures, so changing a signature changes the published
 * interface too.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

// A property that can be read and assigned has two rows under one name, told apart by kind.
// &T::TitleV1 names both C++ overloads and the factory picks one: Get accepts a member without
// parameters, Let a void member with one. Ids run from 1 to 75 without gaps and in row order, so a
// row's position is its id less one: assigning TitleV1 selects the property let row, id 16, at
// position 15. PicturesV2 and CommentsV2 use Set in place of Let, which makes their assignment a
// property set.
template <> const ClassBinding<ID3Tag>& BindingOf<ID3Tag>()
{
    using T = ID3Tag;
    // FileName is passed by reference and never changed; IncludeMP3Info is
    // an optional flag that counts as False when omitted. A property with a
    // get and a let or set takes two consecutive dispatch ids, get first.
    static const ClassBinding<ID3Tag> binding(
        {ids::kID3TagClass, "Kestrel.ID3Tag", "The ID3v1 trailer, ID3v2 tag and MPEG audio properties of one MP3 file",
         "_ID3Tag", ids::kID3TagInterface},
        {
            Method("GetFrameV2", 1, &T::GetFrameV2, {ByVal("FrameName")}),
            Method("SetFrameV2", 2, &T::SetFrameV2, {ByRef("FrameName"), ByRef("Value")}),
            Method("UpdateID3v2Tag", 3, &T::UpdateID3v2Tag, {ByRef("FileName")}),
            Method("UpdateID3v1Tag", 4, &T::UpdateID3v1Tag, {ByRef("FileName")}),
            Method("GetID3v1Tag", 5, &T::GetID3v1Tag, {ByRef("FileName"), OptionalByRef("IncludeMP3Info", false)}),
            Method("RemoveID3v1Tag", 6, &T::RemoveID3v1Tag, {ByRef("FileName")}),
            Method("RemoveID3v2Tag", 7, &T::RemoveID3v2Tag, {ByRef("FileName")}),
            Method("RemoveID3v1v2Tag", 8, &T::RemoveID3v1v2Tag, {ByRef("FileName")}),
            Method("GetID3v2Tag", 9, &T::GetID3v2Tag, {ByRef("FileName"), OptionalByRef("IncludeMP3Info", false)}),
            Method("GetID3v1v2Tag", 10, &T::GetID3v1v2Tag, {ByRef("FileName"), OptionalByRef("IncludeMP3Info", false)}),
            Method("GetMP3Info", 11, &T::GetMP3Info, {ByRef("FileName")}),
            Method("UpdateID3v1v2Tag", 12, &T::UpdateID3v1v2Tag, {ByRef("FileName")}),
            Method("GetGenreFromByte", 13, &T::GetGenreFromByte, {ByRef("GenreIndex")}),
            Get("TagPresentV1", 14, &T::TagPresentV1),
            Get("TitleV1", 15, &T::TitleV1),
            Let("TitleV1", 16, &T::TitleV1, ByVal("NewTitleV1")),
            Get("ArtistV1", 17, &T::ArtistV1),
            Let("ArtistV1", 18, &T::ArtistV1, ByVal("NewArtistV1")),
            Get("AlbumV1", 19, &T::AlbumV1),
            Let("AlbumV1", 20, &T::AlbumV1, ByVal("NewAlbumV1")),
            Get("YearV1", 21, &T::YearV1),
            Let("YearV1", 22, &T::YearV1, ByVal("NewYearV1")),
            Get("CommentsV1", 23, &T::CommentsV1),
            Let("CommentsV1", 24, &T::CommentsV1, ByVal("NewCommentsV1")),
            Get("TrackV1", 25, &T::TrackV1),
            Let("TrackV1", 26, &T::TrackV1, ByVal("NewTrackV1")),
            Get("GenreV1", 27, &T::GenreV1),
            Let("GenreV1", 28, &T::GenreV1, ByVal("NewGenreV1")),
            Get("FileSize", 29, &T::FileSize),
            Get("Length", 30, &T::Length),
            Get("Layer", 31, &T::Layer),
            Get("Version", 32, &T::Version),
            Get("Encoding", 33, &T::Encoding),
            Get("Audio", 34, &T::Audio),
            Get("CRCProtection", 35, &T::CRCProtection),
            Get("Copyrighted", 36, &T::Copyrighted),
            Get("Original", 37, &T::Original),
            Get("Emphasis", 38, &T::Emphasis),
            Get("ChannelMode", 39, &T::ChannelMode),
            Get("GenreList", 40, &T::GenreList),
            Get("TagPresentV2", 41, &T::TagPresentV2),
            Get("TempoV2", 42, &T::TempoV2),
            Let("TempoV2", 43, &T::TempoV2, ByVal("newTempoV2")),
            Get("MoodV2", 44, &T::MoodV2),
            Let("MoodV2", 45, &T::MoodV2, ByVal("newMoodV2")),
            Get("SituationV2", 46, &T::SituationV2),
            Let("SituationV2", 47, &T::SituationV2, ByVal("newSituationV2")),
            Get("PreferenceV2", 48, &T::PreferenceV2),
            Let("PreferenceV2", 49, &T::PreferenceV2, ByVal("newPreferenceV2")),
            Get("PicturesV2", 50, &T::PicturesV2),
            Set("PicturesV2", 51, &T::PicturesV2, ByVal("newPicturesV2")),
            Get("CommentsV2", 52, &T::CommentsV2),
            Set("CommentsV2", 53, &T::CommentsV2, ByVal("newCommentsV2")),
            // Beyond the first interface, appended so that its ids stay.
            Get("LengthMs", 54, &T::LengthMs),
            Get("Encoder", 55, &T::Encoder),
            Get("FramesV2", 56, &T::FramesV2),
            Method("GetUserTextV2", 57, &T::GetUserTextV2, {ByRef("Description")}),
            Method("SetUserTextV2", 58, &T::SetUserTextV2, {ByRef("Description"), ByRef("Text")}),
            Method("GetUserURLV2", 59, &T::GetUserURLV2, {ByRef("Description")}),
            Method("SetUserURLV2", 60, &T::SetUserURLV2, {ByRef("Description"), ByRef("URL")}),
            Method("GetLyricsV2", 61, &T::GetLyricsV2,
                   {OptionalByRef("Description", ""), OptionalByRef("Language", "")}),
            Method("SetLyricsV2", 62, &T::SetLyricsV2,
                   {ByRef("Lyrics"), OptionalByRef("Description", ""), OptionalByRef("Language", "")}),
            Get("TagVersionV2", 63, &T::TagVersionV2),
            Get("UpdateVersionV2", 64, &T::UpdateVersionV2),
            Let("UpdateVersionV2", 65, &T::UpdateVersionV2, ByVal("NewVersion")),
            Get("DroppedFramesV2", 66, &T::DroppedFramesV2),
            Method("RemoveFramesV2", 67, &T::RemoveFramesV2, {ByRef("ID"), OptionalByRef("Key", "")}),
            Method("AddFrameV2", 68, &T::AddFrameV2, {ByRef("ID"), ByRef("Body")}),
            Get("MP3FilesOnly", 69, &T::MP3FilesOnly),
            Let("MP3FilesOnly", 70, &T::MP3FilesOnly, ByVal("NewMP3FilesOnly")),
            Get("PendingCopy", 71, &T::PendingCopy),
            Method("ClearGenreV1", 72, &T::ClearGenreV1),
            Method("DroppedByUpdateV2", 73, &T::DroppedByUpdateV2, {ByRef("FileName")}),
            Get("LastWriteV2", 74, &T::LastWriteV2),
            Get("TruncatedV2", 75, &T::TruncatedV2),
        });
    // The table is a local static, so it is built on the first call and the reference stays valid
    // until the program ends. Building it can throw: MakeRow raises std::logic_error when a row
    // lists more or fewer parameters than the member takes, and the static then stays unbuilt and
    // is tried again on the next call. The non-empty progId in the header is what marks this class
    // as creatable.
    return binding;
}

} // namespace kestrel::automation::binding
