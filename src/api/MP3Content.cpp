/*
 * Decides whether a file counts as MP3 by trying the tag header, then the trailer, then the MPEG
 * analysis, and stops at the first that succeeds.
 */
#include "api/MP3Content.h"

#include <kestrel/Error.h>
#include <kestrel/TagExtents.h>

#include <array>

#include "io/PosixFile.h"
#include "io/modID3.h"
#include "mpeg/modMP3Info.h"

namespace kestrel::detail {

namespace {

bool HasTrailer(const PosixFile& file)
{
    const std::int64_t length = file.size();
    if (length < kShortestFileWithTrailer)
        return false;
    std::array<std::uint8_t, kID3v1TrailerSize> bytes{};
    // A short read counts as no trailer, so IsID3v1Trailer sees only a full block.
    return file.readAt(length - static_cast<std::int64_t>(kID3v1TrailerSize), bytes.data(), bytes.size()) ==
               bytes.size() &&
           IsID3v1Trailer(bytes, length);
}

} // namespace

bool HoldsMP3Content(const PosixFile& file)
{
    if (modID3::ReadID3v2Header(file).form != id3v2::HeaderForm::None || HasTrailer(file))
        return true;
    try {
        return modMP3Info::ReadMP3Info(file, 0).version != MP3Info::Version::None;
    } catch (const Error& e) {
        // A frame was found whose length or bit rate the counters cannot give.
        if (e.number() == kDivisionByZero || e.number() == kOverflow)
            return true;
        // Other failures reach the caller instead of passing for a file without MP3 content.
        throw;
    }
}

} // namespace kestrel::detail
