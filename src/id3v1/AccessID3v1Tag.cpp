/*
 * Reads, writes and removes the 128-byte ID3v1 trailer at the end of a file. AccessID3v1Tag opens
 * the file, under a lock unless it only reads, and takes the present trailer before it changes
 * anything, since that trailer decides both where a write lands and what goes into it. Inner steps
 * report failure by throwing Error, which the two entry points turn into return numbers. A field
 * can carry a keep marker, which is resolved against the present trailer before the bytes are
 * written.
 */
#include "id3v1/AccessID3v1Tag.h"

#include <kestrel/Error.h>
#include <kestrel/TagExtents.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>

#include "io/LockedFile.h"
#include "io/PosixFile.h"
#include "io/modID3.h"

namespace kestrel::modID3 {

namespace {

// Replaces every NUL, not only the padding at the end. A field that was read therefore can't equal
// the keep marker, which starts with a NUL, and writing it back stores its text.
template <std::size_t N> void NulsToSpaces(std::array<char, N>& field)
{
    std::replace(field.begin(), field.end(), '\0', ' ');
}

// The whole width must match the marker: a field of NULs alone is no marker, so it clears the
// present text.
template <std::size_t N> void KeepIfMarked(std::array<char, N>& field, const std::array<char, N>& present)
{
    if (field == KeepMarker<N>())
        field = present;
}

template <std::size_t N> void ZeroIfMarked(std::array<char, N>& field)
{
    if (field == KeepMarker<N>())
        field.fill('\0');
}

void ReadInto(const ID3v1Record& present, ID3v1Record& record)
{
    record = present;
    NulsToSpaces(record.Title);
    NulsToSpaces(record.Artist);
    NulsToSpaces(record.Album);
    NulsToSpaces(record.Year);
    NulsToSpaces(record.Comment);
}

// Spaces are ordinary text and no keep marker, while 255 in Track and Genre is one. Tag is left as
// the caller had it.
void MarkAbsent(ID3v1Record& record)
{
    record.Title.fill(' ');
    record.Artist.fill(' ');
    record.Album.fill(' ');
    record.Year.fill(' ');
    record.Comment.fill(' ');
    record.Track = ID3v1Record::kKeepByte;
    record.Genre = ID3v1Record::kKeepByte;
}

// Fields the client did not change keep the present trailer's bytes.
ID3v1Record MergeWithPresent(ID3v1Record record, const ID3v1Record& present, bool noGenre)
{
    KeepIfMarked(record.Title, present.Title);
    KeepIfMarked(record.Artist, present.Artist);
    KeepIfMarked(record.Album, present.Album);
    KeepIfMarked(record.Year, present.Year);
    KeepIfMarked(record.Comment, present.Comment);
    if (record.Track == ID3v1Record::kKeepByte)
        record.Track = present.Track;
    // With a present genre of 17, a Genre of 255 becomes 17, or stays 255 under noGenre. Track has
    // no such switch: its 255 takes the present byte, and 0 clears it.
    if (record.Genre == ID3v1Record::kKeepByte && !noGenre)
        record.Genre = present.Genre;
    return record;
}

// A new trailer has nothing to keep: the last 128 bytes are audio, and
// copying them into text fields would put noise into the tag.
ID3v1Record FillForAppend(ID3v1Record record)
{
    ZeroIfMarked(record.Title);
    ZeroIfMarked(record.Artist);
    ZeroIfMarked(record.Album);
    ZeroIfMarked(record.Year);
    ZeroIfMarked(record.Comment);
    // Genre is left alone here, so a 255 goes into the new trailer as it is.
    if (record.Track == ID3v1Record::kKeepByte)
        record.Track = 0;
    return record;
}

std::int32_t ReadPresent(const ID3v1Record& present, ID3v1Record& Record)
{
    if (!present.HasTagIdentifier()) {
        MarkAbsent(Record);
        return 1;
    }
    ReadInto(present, Record);
    return 2;
}

// The trailer of a file of `length` bytes.
ID3v1Record TrailerOf(const PosixFile& file, std::int64_t length, const std::string& FileName)
{
    // Keeps the read offset below from going negative. AccessID3v1Tag tests the length too, but
    // the length under the lock can differ, and ReadID3v1Tag relies on this test alone.
    if (length < kShortestFileWithTrailer)
        throw Error(kFileTooShort, FileName + " does not contain any data.");
    std::array<char, ID3v1Record::kSize> bytes{};
    // A short read counts as a failure, so a partial trailer is not taken for audio.
    if (file.readAt(length - ID3v1Record::kSize, bytes.data(), bytes.size()) != bytes.size())
        throw Error(kDeviceIOError, FileName + ": the trailer could not be read");
    return ID3v1Record::FromBytes(bytes);
}

} // namespace

ID3v1Record TrailerToWrite(const ID3v1Record& Record, const ID3v1Record& Present, bool noGenre)
{
    return Present.HasTagIdentifier() ? MergeWithPresent(Record, Present, noGenre) : FillForAppend(Record);
}

std::int32_t ReadID3v1Tag(const PosixFile& File, const std::string& FileName, ID3v1Record& Record)
{
    try {
        return ReadPresent(TrailerOf(File, File.size(), FileName), Record);
    } catch (const Error& e) {
        return e.number();
    }
}

std::int32_t AccessID3v1Tag(const std::string& FileName, ID3v1Mode Mode, ID3v1Record& Record,
                            const WriteConditions& conditions, bool noGenre)
{
    try {
        // Measured by name first, so that a file that is too short is refused before it is opened
        // or locked. For a write or removal the length is taken again from the locked file.
        std::int64_t length = RegularFileLength(FileName);
        if (length < kShortestFileWithTrailer)
            throw Error(kFileTooShort, FileName + " does not contain any data.");

        // A write locks the file as an ID3v2 update does, and works on the
        // file as it is once the lock is held.
        std::optional<LockedFile> locked;
        PosixFile reading;
        if (Mode == ID3v1Mode::Read)
            reading = PosixFile(FileName, PosixFile::Mode::Read);
        else
            length = locked.emplace(FileName, conditions).length();
        // Comes before any change, so a refused file keeps its bytes.
        if (locked && !locked->Allows(conditions))
            return kTypeMismatch;
        const PosixFile& file = locked ? locked->file() : reading;
        const ID3v1Record present = TrailerOf(file, length, FileName);
        const bool hasTrailer = present.HasTagIdentifier();

        switch (Mode) {
        case ID3v1Mode::Read:
            return ReadPresent(present, Record);
        case ID3v1Mode::Write: {
            const auto outBytes = TrailerToWrite(Record, present, noGenre).ToBytes();
            // In a file of 5000 bytes a present trailer is overwritten at 4872 and the length
            // stays; without one the new trailer starts at 5000 and the file grows to 5128.
            file.writeAt(hasTrailer ? length - ID3v1Record::kSize : length, outBytes.data(), outBytes.size());
            return 0;
        }
        case ID3v1Mode::Remove:
            // A file without a trailer is left as it is and still gives 0.
            if (hasTrailer && ::ftruncate(file.fd(), length - ID3v1Record::kSize) != 0)
                ThrowFileError(errno, FileName);
            return 0;
        }
        // Reached only by a Mode value outside the enumeration; the handler below turns it into a
        // number.
        throw Error(kInvalidArgument, "Invalid ID3v1 access mode");
    } catch (const Error& e) {
        return e.number();
    } catch (const std::exception&) {
        return kDeviceIOError;
    }
}

} // namespace kestrel::modID3
