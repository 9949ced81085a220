#include "tag/MP3Content.h"

#include <kestrel/Error.h>

#include <array>

#include "files/PosixFile.h"
#include "files/modID3.h"
#include "id3v1/ID3v1Record.h"
#include "mpeg/modMP3Info.h"

namespace kestrel::detail {

namespace {

// The shortest file in which the library takes the last 128 bytes for a trailer.
constexpr std::int64_t kShortestWithTrailer = 258;

bool HasTrailer(const PosixFile& file)
{
    const std::int64_t length = file.size();
    if (length < kShortestWithTrailer)
        return false;
    std::array<char, ID3v1Record::kSize> bytes{};
    return file.readAt(length - ID3v1Record::kSize, bytes.data(), bytes.size()) == bytes.size() &&
           ID3v1Record::FromBytes(bytes).HasTagIdentifier();
}

} // namespace

bool HoldsMP3Content(const PosixFile& file)
{
    if (modID3::ReadID3v2Header(file).form != id3v2::HeaderForm::None || HasTrailer(file))
        return true;
    try {
        modMP3Info::MP3HeaderInfo info;
        modMP3Info::ReadMP3Info(file, info, 0);
        return !info.Layer.empty();
    } catch (const Error& e) {
        // A frame was found whose length or bit rate the counters cannot give.
        if (e.number() == kDivisionByZero || e.number() == kOverflow)
            return true;
        throw;
    }
}

} // namespace kestrel::detail
