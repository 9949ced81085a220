/*
 * Holds the state of a tag object: the ID3v1 fields, the ID3v2 collections and the MP3 stream
 * details, with the methods that read, set and reset them. An ID3v1 setter stores its value and
 * raises a change flag beside it, and ClearV1Values lowers those flags again. Both clearing
 * methods also wipe the MP3 details, so a tag read that starts by clearing has to come before the
 * details are filled, as GetID3v2Tag does by calling GetMP3Info last. The ID3v2 collections are
 * held by shared pointers and made on first request, so a caller gets an empty collection rather
 * than null.
 */
#include <kestrel/ID3Tag.h>

#include "frames/clsID3Frame.h"
#include "id3v1/ID3v1Record.h"
#include "tag/GenreTable.h"
#include "text/TrimSpaces.h"

namespace kestrel {

namespace {

// The genre names, split once from the genre text and shared by every tag
// object: a library scan makes one object a file.
std::shared_ptr<const std::vector<std::string>> SharedGenreNames()
{
    // A local static is initialised once, even when several threads make their first tag object
    // together; later calls only copy the pointer.
    static const auto names = [] {
        auto split = std::make_shared<std::vector<std::string>>();
        split->reserve(kGenreCount);
        std::string_view rest = kGenreText;
        for (;;) {
            // Without a bar, find gives npos and substr takes the whole rest, so the last name is
            // stored before the loop ends: "A|B|C" gives three names from two bars.
            const auto bar = rest.find('|');
            split->emplace_back(rest.substr(0, bar));
            if (bar == std::string_view::npos)
                break;
            rest.remove_prefix(bar + 1);
        }
        return std::shared_ptr<const std::vector<std::string>>(std::move(split));
    }();
    return names;
}

} // namespace

ID3Tag::ID3Tag() : sGenreNames(SharedGenreNames()) {}

ID3Tag::~ID3Tag() = default;
ID3Tag::ID3Tag(ID3Tag&&) noexcept = default;
ID3Tag& ID3Tag::operator=(ID3Tag&&) noexcept = default;

void ID3Tag::ClearV1Values()
{
    bTagPresentV1 = false;
    sTitleV1.clear();
    sArtistV1.clear();
    sAlbumV1.clear();
    sYearV1.clear();
    sCommentsV1.clear();
    bytTrackV1 = 0;
    // Zero is also the index of the first genre name, so after a clear only bTagPresentV1 tells
    // "no tag" from that genre.
    bytGenreV1 = 0;
    bTitleV1Changed = bArtistV1Changed = bAlbumV1Changed = bYearV1Changed = bCommentsV1Changed = false;
    bTrackV1Changed = bGenreV1Changed = bGenreV1Cleared = false;
    ClearMP3Info();
}

void ID3Tag::ClearV2Values()
{
    sPreferenceV2.clear();
    sMoodV2.clear();
    sTempoV2.clear();
    sSituationV2.clear();
    bPreferenceV2Changed = bMoodV2Changed = bTempoV2Changed = bSituationV2Changed = false;
    // Only this object's hold is dropped: a caller that kept the pointer from PicturesV2() or
    // CommentsV2() still has the old collection, while the next call here makes a new one.
    colPicturesV2.reset();
    colCommentsV2.reset();
    colFramesV2.reset();
    colFrameListingV2.reset();
    lTagVersionV2 = 0;
    sDroppedFramesV2.clear();
    lFrameCountV2 = 0;
    ClearMP3Info();
}

void ID3Tag::ClearMP3Info()
{
    dAudio = 0.0;
    dLength = 0.0;
    lFileSize = 0;
    dLengthMs = 0.0;
    sEncoder.clear();
    sVersion.clear();
    sLayer.clear();
    sEncoding.clear();
    sChannelMode.clear();
    sEmphasis.clear();
    bCRCProtection = bCopyrighted = bOriginal = false;
    recMP3Info = {};
}

std::string ID3Tag::GetGenreFromByte(std::uint8_t GenreIndex) const
{
    // An index past the last name gives an empty string, so any byte can be passed.
    return GenreIndex < sGenreNames->size() ? (*sGenreNames)[GenreIndex] : std::string();
}

std::string ID3Tag::GenreList() const
{
    return std::string(kGenreText);
}

bool ID3Tag::TagPresentV1() const
{
    return bTagPresentV1;
}
bool ID3Tag::TagPresentV2() const
{
    return bTagPresentV2;
}

std::string ID3Tag::TitleV1() const
{
    return sTitleV1;
}
void ID3Tag::TitleV1(std::string NewTitleV1)
{
    sTitleV1 = TrimSpaces(std::move(NewTitleV1));
    // Raised even when the trimmed text equals the old one; the other ID3v1 setters do the same.
    bTitleV1Changed = true;
}
std::string ID3Tag::ArtistV1() const
{
    return sArtistV1;
}
void ID3Tag::ArtistV1(std::string NewArtistV1)
{
    sArtistV1 = TrimSpaces(std::move(NewArtistV1));
    bArtistV1Changed = true;
}
std::string ID3Tag::AlbumV1() const
{
    return sAlbumV1;
}
void ID3Tag::AlbumV1(std::string NewAlbumV1)
{
    sAlbumV1 = TrimSpaces(std::move(NewAlbumV1));
    bAlbumV1Changed = true;
}
std::string ID3Tag::YearV1() const
{
    return sYearV1;
}
void ID3Tag::YearV1(std::string NewYearV1)
{
    sYearV1 = TrimSpaces(std::move(NewYearV1));
    bYearV1Changed = true;
}
std::string ID3Tag::CommentsV1() const
{
    return sCommentsV1;
}
void ID3Tag::CommentsV1(std::string NewCommentsV1)
{
    sCommentsV1 = TrimSpaces(std::move(NewCommentsV1));
    bCommentsV1Changed = true;
}
std::uint8_t ID3Tag::TrackV1() const
{
    return bytTrackV1;
}
void ID3Tag::TrackV1(std::uint8_t NewTrackV1)
{
    bytTrackV1 = NewTrackV1;
    bTrackV1Changed = true;
}
std::uint8_t ID3Tag::GenreV1() const
{
    return bytGenreV1;
}
void ID3Tag::GenreV1(std::uint8_t NewGenreV1)
{
    bytGenreV1 = NewGenreV1;
    bGenreV1Changed = true;
    // A genre set after ClearGenreV1 takes back the clearing.
    bGenreV1Cleared = false;
}
void ID3Tag::ClearGenreV1()
{
    // The stored byte alone would not show a clearing, since GenreV1 accepts the same value;
    // bGenreV1Cleared keeps the two apart.
    bytGenreV1 = ID3v1Record::kKeepByte;
    bGenreV1Changed = true;
    bGenreV1Cleared = true;
}

std::int32_t ID3Tag::FileSize() const
{
    return lFileSize;
}
double ID3Tag::Length() const
{
    return dLength;
}
std::string ID3Tag::Layer() const
{
    return sLayer;
}
std::string ID3Tag::Version() const
{
    return sVersion;
}
std::string ID3Tag::Encoding() const
{
    return sEncoding;
}
double ID3Tag::Audio() const
{
    return dAudio;
}
bool ID3Tag::CRCProtection() const
{
    return bCRCProtection;
}
bool ID3Tag::Copyrighted() const
{
    return bCopyrighted;
}
bool ID3Tag::Original() const
{
    return bOriginal;
}
std::string ID3Tag::Emphasis() const
{
    return sEmphasis;
}
std::string ID3Tag::ChannelMode() const
{
    return sChannelMode;
}
double ID3Tag::LengthMs() const
{
    return dLengthMs;
}
std::string ID3Tag::Encoder() const
{
    return sEncoder;
}

std::shared_ptr<kestrel::PicturesV2> ID3Tag::PicturesV2()
{
    // UpdateID3v2Tag dereferences the result directly and relies on it never being null.
    if (!colPicturesV2)
        colPicturesV2 = std::shared_ptr<kestrel::PicturesV2>(new kestrel::PicturesV2());
    return colPicturesV2;
}

std::shared_ptr<kestrel::CommentsV2> ID3Tag::CommentsV2()
{
    if (!colCommentsV2)
        colCommentsV2 = std::shared_ptr<kestrel::CommentsV2>(new kestrel::CommentsV2());
    return colCommentsV2;
}

// The reference lasts only as long as the current list. ClearV2Values releases that list and a
// successful UpdateID3v2Tag replaces it with a copy, so fetch the reference again after either.
FrameList& ID3Tag::Frames()
{
    if (!colFramesV2)
        colFramesV2 = std::make_shared<FrameList>();
    return *colFramesV2;
}

} // namespace kestrel
