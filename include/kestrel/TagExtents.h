#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <kestrel/Export.h>

/// \file
/// \ingroup mpeg
/// Where the tags of an MP3 file lie, from bytes that a client read itself
/// (to compare a file before and after a write, say), as Kestrel's own reads
/// and writes take them.

namespace kestrel {

/// \addtogroup mpeg
/// @{

/// The header that opens an ID3v2 tag, and the footer that may close an
/// ID3v2.4 one.
inline constexpr std::size_t kID3v2HeaderSize = 10;
/// The ID3v1 trailer: the last 128 bytes of a file.
inline constexpr std::size_t kID3v1TrailerSize = 128;
/// The shortest file whose last 128 bytes Kestrel takes for an ID3v1
/// trailer: the trailer and 130 bytes before it. The ID3v1 operations of
/// ID3Tag refuse a shorter file with 10000 (kFileTooShort) without opening
/// it, and never write a trailer into one.
inline constexpr std::int64_t kShortestFileWithTrailer = 258;

/// An ID3v2 tag at the start of a file, as its header declares it.
struct ID3v2Extent {
    /// What the first bytes of the file open.
    enum class Form : std::uint8_t {
        None,       ///< the bytes do not start with "ID3" (or are fewer than ten)
        Tag,        ///< a tag of version 2.2, 2.3 or 2.4 with a syncsafe size
        Unreadable, ///< "ID3", but a version or size that no tag has: Kestrel reads no tag
                    /// there and neither writes over nor removes it
    };

    Form form = Form::None; ///< what the bytes open
    int version = 0;        ///< the major version as the header holds it: 2, 3 or 4 for a tag
    bool footer = false;    ///< a tag of version 2.4 whose header sets the footer flag
    /// The bytes of header, frames, padding and footer: the end that the
    /// header declares, which lies past the end of a file cut short. The ten
    /// bytes of the header alone for an unreadable one, 0 for none.
    std::int64_t size = 0;
};

/// The tag that the first bytes of a file open (ten suffice).
KESTREL_API ID3v2Extent ID3v2ExtentOf(std::span<const std::uint8_t> header);

/// Whether `last`, the last 128 bytes of a file of `fileSize` bytes, is an
/// ID3v1 trailer as ID3Tag::GetID3v1Tag reads one: "TAG" in a file of at
/// least kShortestFileWithTrailer bytes.
KESTREL_API bool IsID3v1Trailer(std::span<const std::uint8_t> last, std::int64_t fileSize);

/// @}

} // namespace kestrel
