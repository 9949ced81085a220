/*
 * Reads and updates tags in a file's bytes held in memory. Both methods put the bytes in a memory
 * file and run the tag state's file code on it. The read takes the ID3v1 trailer, the ID3v2 tag
 * and, if asked, the MPEG analysis, and reports failure as a code; the update joins the new tag,
 * the audio and an optional trailer, and reports failure by throwing Error.
 */
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/TagExtents.h>

#include <algorithm>
#include <array>
#include <optional>

#include "api/ID3TagState.h"
#include "api/MP3Content.h"
#include "id3v1/AccessID3v1Tag.h"
#include "id3v1/ID3v1Record.h"
#include "io/MemoryFile.h"

namespace kestrel {

namespace {

const std::string kBytesName = "the file's bytes";

// Needs at least kSize bytes, or the copy would start before the buffer.
ID3v1Record LastRecord(const ByteString& bytes)
{
    std::array<char, ID3v1Record::kSize> last{};
    std::copy(bytes.end() - static_cast<std::ptrdiff_t>(last.size()), bytes.end(), last.begin());
    return ID3v1Record::FromBytes(last);
}

} // namespace

// The reads run on a copy of the bytes in an anonymous memory file, so that
// they are the very reads of a file on disk.
std::int32_t ID3Tag::GetID3v1v2TagFromBytes(const ByteString& FileBytes, bool IncludeMP3Info)
{
    State& s = *state_;
    s.RememberRead(nullptr, std::string());
    try {
        const PosixFile file = MemoryFile(FileBytes, kBytesName);
        const std::int32_t v1 = s.ReadID3v1Tag(file, kBytesName);
        // Bytes too few for a trailer may still hold an ID3v2 tag, so that code does not end the
        // read.
        if (v1 != 1 && v1 != 2 && v1 != kFileTooShort) {
            s.ClearV2Values();
            return v1;
        }
        std::int32_t r = s.ReadID3v2Tag(file, kBytesName);
        if (r != 1 && r != 2)
            return r;
        if (IncludeMP3Info)
            return s.ReadMP3Info(&file, kBytesName, s.ReadBytes());
        return r;
    } catch (const Error& e) {
        return e.number();
    }
}

ByteString ID3Tag::UpdatedFileBytes(const ByteString& FileBytes, bool UpdateV1)
{
    State& s = *state_;
    s.sLastWriteV2.clear();
    const PosixFile file = MemoryFile(FileBytes, kBytesName);
    if (s.bMP3FilesOnly && !detail::HoldsMP3Content(file))
        throw Error(kTypeMismatch, kBytesName + ": no MPEG audio and no ID3 tag, so no update writes them");
    const auto length = static_cast<std::int64_t>(FileBytes.size());
    if (UpdateV1 && length < kShortestFileWithTrailer)
        throw Error(kFileTooShort, kBytesName + " are too few for an ID3v1 trailer");
    const std::shared_ptr<const ByteString> region = ReadTagRegion(file, length, kBytesName);
    if (!region)
        throw Error(kInvalidArgument, kBytesName + ": the ID3v2 header is no tag's, so no update writes it");

    ByteString updated;
    const std::int32_t r = s.UpdateOver(region, kBytesName, [&](const ByteString& written) {
        auto end = FileBytes.end();
        std::optional<std::array<char, ID3v1Record::kSize>> trailer;
        if (UpdateV1) {
            // A trailer inside the ID3v2 tag's region is part of that tag.
            const ID3v1Record last = LastRecord(FileBytes);
            // The record must start at or after the region's end. In 1000 bytes the last 128 start
            // at 872: with a region of 800 they are a trailer, with one of 900 they belong to the
            // tag and nothing is cut off.
            const bool present = last.HasTagIdentifier() && FileBytes.size() - ID3v1Record::kSize >= region->size();
            bool noGenre = false;
            const ID3v1Record changes = s.TakeTrailerChanges(noGenre);
            // Without a trailer present, the changes go onto an empty record.
            trailer = modID3::TrailerToWrite(changes, present ? last : ID3v1Record(), noGenre).ToBytes();
            if (present)
                end -= ID3v1Record::kSize;
        }
        // The old region is dropped whole, whatever the new tag's length. With 1000 bytes, a
        // region of 800, a trailer present and 1200 bytes written, the audio is bytes 800 to 871
        // and the result has 1200 + 72 + 128 = 1400 bytes.
        const auto audio = FileBytes.begin() + static_cast<std::ptrdiff_t>(region->size());
        updated.reserve(written.size() + static_cast<std::size_t>(end - audio) + ID3v1Record::kSize);
        updated.assign(written.begin(), written.end());
        updated.insert(updated.end(), audio, end);
        if (trailer)
            updated.insert(updated.end(), trailer->begin(), trailer->end());
    });
    if (r != 0)
        throw Error(r, kBytesName + ": the update fails with error " + std::to_string(r));
    return updated;
}

} // namespace kestrel
