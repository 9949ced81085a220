/*
 * Backs the plain properties of a tag object with the one State it owns. Getters return what a
 * read or setter left there, and the ID3v1 setters store the value and raise a changed flag beside
 * it. The Clear methods return a group of fields to its empty values; those for V1 and V2 also
 * drop the MP3 measurements, so these have to be read after the tag. The picture, comment and
 * frame collections are made on first use if no read has supplied them.
 */
#include <kestrel/ID3Tag.h>

#include "legacy/clsID3Frame.h"
#include "id3v1/ID3v1Record.h"
#include "api/GenreTable.h"
#include "api/ID3TagState.h"
#include "core/TrimSpaces.h"

namespace kestrel {

namespace {

// The genre names, split once from the genre text and shared by every tag
// object: a library scan makes one object a file.
std::shared_ptr<const std::vector<std::string>> SharedGenreNames()
{
    // A function-local static is initialised once even if several threads make their first tag
    // together, and the const vector needs no lock afterwards.
    static const auto names = [] {
        auto split = std::make_shared<std::vector<std::string>>();
        split->reserve(kGenreCount);
        std::string_view rest = kGenreText;
        for (;;) {
            const auto bar = rest.find('|');
            // Stored before the test for the end, because the last name has no bar after it: "A|B"
            // gives two names.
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

ID3Tag::State::State() : sGenreNames(SharedGenreNames()) {}

ID3Tag::ID3Tag() : state_(std::make_unique<State>()) {}

ID3Tag::~ID3Tag() = default;

// The moved-from object gets a fresh State, since the members use state_ without a null check.
// That allocation happens under noexcept, so a failure there ends the program.
ID3Tag::ID3Tag(ID3Tag&& other) noexcept : state_(std::exchange(other.state_, std::make_unique<State>())) {}

ID3Tag& ID3Tag::operator=(ID3Tag&& other) noexcept
{
    // Moving onto itself would keep the values but build a State only to throw it away.
    if (this != &other)
        state_ = std::exchange(other.state_, std::make_unique<State>());
    return *this;
}

void ID3Tag::State::ClearV1Values()
{
    bTagPresentV1 = false;
    sTitleV1.clear();
    sArtistV1.clear();
    sAlbumV1.clear();
    sYearV1.clear();
    sCommentsV1.clear();
    bytTrackV1 = 0;
    bytGenreV1 = 0;
    bTitleV1Changed = bArtistV1Changed = bAlbumV1Changed = bYearV1Changed = bCommentsV1Changed = false;
    bTrackV1Changed = bGenreV1Changed = bGenreV1Cleared = false;
    ClearMP3Info();
}

// Clients that hold a collection keep it alive through their own pointer, but from here on it no
// longer belongs to this tag.
void ID3Tag::State::ClearV2Values()
{
    sPreferenceV2.clear();
    sMoodV2.clear();
    sTempoV2.clear();
    sSituationV2.clear();
    bPreferenceV2Changed = bMoodV2Changed = bTempoV2Changed = bSituationV2Changed = false;
    colPicturesV2.reset();
    colCommentsV2.reset();
    colChaptersV2.reset();
    colFramesV2.reset();
    // Without arguments this leaves the listing with no document, so it cannot show the frames of
    // the previous read.
    colFrameListingV2.Reset();
    docV2.reset();
    lTagVersionV2 = 0;
    bTruncatedV2 = false;
    sDroppedFramesV2.clear();
    lFrameCountV2 = 0;
    ClearMP3Info();
}

// ReadMP3Info calls this first and again when it catches an exception, so a failed measurement
// leaves no values of an earlier file. The record is emptied along with the single fields to keep
// both in step.
void ID3Tag::State::ClearMP3Info()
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
    // A byte reaches 255, so an index past the last name gives an empty string.
    return GenreIndex < state_->sGenreNames->size() ? (*state_->sGenreNames)[GenreIndex] : std::string();
}

std::string ID3Tag::GenreList() const
{
    return std::string(kGenreText);
}

bool ID3Tag::TagPresentV1() const
{
    return state_->bTagPresentV1;
}
bool ID3Tag::TagPresentV2() const
{
    return state_->bTagPresentV2;
}

std::string ID3Tag::TitleV1() const
{
    return state_->sTitleV1;
}
// The flag is raised even when the trimmed value equals the old one: it records that the property
// was set, not that it differs. The other text setters do the same.
void ID3Tag::TitleV1(std::string NewTitleV1)
{
    state_->sTitleV1 = TrimSpaces(std::move(NewTitleV1));
    state_->bTitleV1Changed = true;
}
std::string ID3Tag::ArtistV1() const
{
    return state_->sArtistV1;
}
void ID3Tag::ArtistV1(std::string NewArtistV1)
{
    state_->sArtistV1 = TrimSpaces(std::move(NewArtistV1));
    state_->bArtistV1Changed = true;
}
std::string ID3Tag::AlbumV1() const
{
    return state_->sAlbumV1;
}
void ID3Tag::AlbumV1(std::string NewAlbumV1)
{
    state_->sAlbumV1 = TrimSpaces(std::move(NewAlbumV1));
    state_->bAlbumV1Changed = true;
}
std::string ID3Tag::YearV1() const
{
    return state_->sYearV1;
}
void ID3Tag::YearV1(std::string NewYearV1)
{
    state_->sYearV1 = TrimSpaces(std::move(NewYearV1));
    state_->bYearV1Changed = true;
}
std::string ID3Tag::CommentsV1() const
{
    return state_->sCommentsV1;
}
void ID3Tag::CommentsV1(std::string NewCommentsV1)
{
    state_->sCommentsV1 = TrimSpaces(std::move(NewCommentsV1));
    state_->bCommentsV1Changed = true;
}
std::uint8_t ID3Tag::TrackV1() const
{
    return state_->bytTrackV1;
}
void ID3Tag::TrackV1(std::uint8_t NewTrackV1)
{
    state_->bytTrackV1 = NewTrackV1;
    state_->bTrackV1Changed = true;
}
std::uint8_t ID3Tag::GenreV1() const
{
    return state_->bytGenreV1;
}
void ID3Tag::GenreV1(std::uint8_t NewGenreV1)
{
    State& s = *state_;
    s.bytGenreV1 = NewGenreV1;
    s.bGenreV1Changed = true;
    // Setting a genre after ClearGenreV1 takes the clearing back.
    s.bGenreV1Cleared = false;
}
void ID3Tag::ClearGenreV1()
{
    State& s = *state_;
    s.bytGenreV1 = ID3v1Record::kKeepByte;
    s.bGenreV1Changed = true;
    // The flag tells a cleared genre from the same byte passed to GenreV1.
    s.bGenreV1Cleared = true;
}

// Stays 0 until a measurement succeeds, also for a file whose size exceeds 32 bits, where
// ReadMP3Info returns kOverflow before it fills any field.
std::int32_t ID3Tag::FileSize() const
{
    return state_->lFileSize;
}
double ID3Tag::Length() const
{
    return state_->dLength;
}
std::string ID3Tag::Layer() const
{
    return state_->sLayer;
}
std::string ID3Tag::Version() const
{
    return state_->sVersion;
}
std::string ID3Tag::Encoding() const
{
    return state_->sEncoding;
}
double ID3Tag::Audio() const
{
    return state_->dAudio;
}
bool ID3Tag::CRCProtection() const
{
    return state_->bCRCProtection;
}
bool ID3Tag::Copyrighted() const
{
    return state_->bCopyrighted;
}
bool ID3Tag::Original() const
{
    return state_->bOriginal;
}
std::string ID3Tag::Emphasis() const
{
    return state_->sEmphasis;
}
std::string ID3Tag::ChannelMode() const
{
    return state_->sChannelMode;
}
double ID3Tag::LengthMs() const
{
    return state_->dLengthMs;
}
std::string ID3Tag::Encoder() const
{
    return state_->sEncoder;
}

const std::shared_ptr<kestrel::PicturesV2>& ID3Tag::State::Pictures()
{
    if (!colPicturesV2)
        colPicturesV2 = std::shared_ptr<kestrel::PicturesV2>(new kestrel::PicturesV2());
    return colPicturesV2;
}

const std::shared_ptr<kestrel::CommentsV2>& ID3Tag::State::Comments()
{
    if (!colCommentsV2)
        colCommentsV2 = std::shared_ptr<kestrel::CommentsV2>(new kestrel::CommentsV2());
    return colCommentsV2;
}

// Returns a copy of the pointer, so what the client adds lands in the tag's own collection until
// ClearV2Values lets go of it.
std::shared_ptr<kestrel::PicturesV2> ID3Tag::PicturesV2()
{
    return state_->Pictures();
}

std::shared_ptr<kestrel::CommentsV2> ID3Tag::CommentsV2()
{
    return state_->Comments();
}

// For callers that may add a frame. Lookups such as FindFrameValue test colFramesV2 themselves and
// so create no list.
FrameList& ID3Tag::State::Frames()
{
    if (!colFramesV2)
        colFramesV2 = std::make_shared<FrameList>();
    return *colFramesV2;
}

} // namespace kestrel
