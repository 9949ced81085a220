/*
 * Reads, writes and removes the ID3v1 trailer, moving its values between fixed-width ISO-8859-1
 * fields and the object's UTF-8 strings. A read first notes which file it opened, and an update or
 * removal passes the write conditions for the name on to the trailer access. An update sends only
 * the changed fields; the others carry a keep marker.
 */
#include <kestrel/ID3Tag.h>

#include "io/PosixFile.h"
#include "io/WriteConditions.h"
#include "id3v1/AccessID3v1Tag.h"
#include "api/ID3TagState.h"
#include "core/Latin1.h"
#include "core/TrimSpaces.h"

#include <utility>

namespace kestrel {

namespace {

template <std::size_t N> std::string FieldText(const std::array<char, N>& field)
{
    return latin1::ToUtf8(TrimSpaces(std::string_view(field.data(), N)));
}

// A changed text becomes its ISO-8859-1 bytes, NUL-padded or cut to the
// width; an unchanged one the keep marker. The flag is cleared either way.
template <std::size_t N> std::array<char, N> FieldFor(const std::string& text, bool& changed)
{
    if (!changed)
        return KeepMarker<N>();
    changed = false;
    // In the four-byte year, "19991" is cut to "1999" and "99" gets two NULs.
    return PadField<N>(latin1::FromUtf8(text));
}

std::uint8_t ByteFor(std::uint8_t value, bool& changed)
{
    if (!changed)
        return ID3v1Record::kKeepByte;
    changed = false;
    return value;
}

} // namespace

std::int32_t ID3Tag::GetID3v1Tag(const std::string& FileName, bool IncludeMP3Info)
{
    State& s = *state_;
    const std::optional<PosixFile> file = OpenForReading(FileName);
    s.RememberRead(file ? &*file : nullptr, FileName);
    if (!file) {
        s.ClearV1Values();
        ID3v1Record record;
        // With no open file, the access by name supplies the return code.
        const std::int32_t r = modID3::AccessID3v1Tag(FileName, modID3::ID3v1Mode::Read, record);
        s.ApplyID3v1Read(r, record);
        // With IncludeMP3Info the caller gets the analysis's code, and the trailer's code r is
        // dropped.
        return IncludeMP3Info ? GetMP3Info(FileName) : r;
    }
    const std::int32_t r = s.ReadID3v1Tag(*file, FileName);
    // Both reads use the one open file, so they describe the same file even if the name is
    // replaced in between.
    return IncludeMP3Info ? s.ReadMP3Info(&*file, FileName) : r;
}

std::int32_t ID3Tag::State::ReadID3v1Tag(const PosixFile& file, const std::string& FileName)
{
    ClearV1Values();
    ID3v1Record record;
    const std::int32_t r = modID3::ReadID3v1Tag(file, FileName, record);
    ApplyID3v1Read(r, record);
    return r;
}

void ID3Tag::State::ApplyID3v1Read(std::int32_t r, const ID3v1Record& record)
{
    // Only code 2 fills the members from the record; otherwise the texts stay as they were before
    // this call.
    if (r == 2) {
        sTitleV1 = FieldText(record.Title);
        sArtistV1 = FieldText(record.Artist);
        sAlbumV1 = FieldText(record.Album);
        sYearV1 = FieldText(record.Year);
        sCommentsV1 = FieldText(record.Comment);
        bytTrackV1 = record.Track;
        bytGenreV1 = record.Genre;
        bTagPresentV1 = true;
    } else {
        bytTrackV1 = ID3v1Record::kKeepByte;
        bytGenreV1 = ID3v1Record::kKeepByte;
    }
}

std::int32_t ID3Tag::UpdateID3v1Tag(const std::string& FileName)
{
    State& s = *state_;
    bool noGenre = false;
    // Taking the changes clears their flags, so a second update without new assignments sends keep
    // markers throughout.
    ID3v1Record record = s.TakeTrailerChanges(noGenre);
    return modID3::AccessID3v1Tag(FileName, modID3::ID3v1Mode::Write, record, s.WriteConditionsFor(FileName), noGenre);
}

ID3v1Record ID3Tag::State::TakeTrailerChanges(bool& noGenre)
{
    ID3v1Record record;
    record.Tag = {'T', 'A', 'G'};
    record.Title = FieldFor<30>(sTitleV1, bTitleV1Changed);
    record.Artist = FieldFor<30>(sArtistV1, bArtistV1Changed);
    record.Album = FieldFor<30>(sAlbumV1, bAlbumV1Changed);
    record.Year = FieldFor<4>(sYearV1, bYearV1Changed);
    // The track takes the thirtieth byte of the comment field: 3 + 90 + 4 + 29 + 1 + 1 = 128.
    record.Comment = FieldFor<29>(sCommentsV1, bCommentsV1Changed);
    record.Track = ByteFor(bytTrackV1, bTrackV1Changed);
    record.Genre = ByteFor(bytGenreV1, bGenreV1Changed);
    // The genre byte alone cannot ask for no genre, because 255 there also means keep.
    noGenre = std::exchange(bGenreV1Cleared, false);
    return record;
}

std::int32_t ID3Tag::RemoveID3v1Tag(const std::string& FileName)
{
    ID3v1Record record;
    return modID3::AccessID3v1Tag(FileName, modID3::ID3v1Mode::Remove, record, state_->WriteConditionsFor(FileName));
}

} // namespace kestrel
