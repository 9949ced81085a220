#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup othertags
/// @{

/// A Lyrics3 block at the end of an MP3 file, before its ID3v1 trailer.
struct Lyrics3 {
    /// One field of a Lyrics3v2 block: a three-letter id (LYR lyrics, IND
    /// indications, INF information, AUT author, EAL album, EAR artist,
    /// ETT title, IMG images, or one Kestrel does not know) and its text,
    /// ISO-8859-1 in the file, UTF-8 here.
    struct Field {
        std::string id;   ///< "LYR", "IND", "INF", "AUT", "EAL", "EAR", "ETT", "IMG" or another
        std::string text; ///< UTF-8
    };
    /// One line of the IMG field: a picture's file name or address, its
    /// description and time stamp. Listed only, never opened.
    struct Image {
        /// The picture's file name or address, its description and its
        /// time stamp ("[mm:ss]"), as the line holds them.
        ///@{
        std::string location, description, timestamp;
        ///@}
    };

    std::int32_t version = 2;  ///< 1 for "LYRICSBEGIN"..."LYRICSEND", 2 for "LYRICS200"
    std::int64_t offset = 0;   ///< where the block starts in the file
    std::int64_t size = 0;     ///< its bytes in the file; 0 for none
    std::vector<Field> fields; ///< in block order; a v1 block has one, LYR
    std::vector<Image> images; ///< of the IMG field

    /// The text of the field of that id; empty when there is none.
    KESTREL_API std::string Text(const std::string& id) const;
};

/// Reads the file's Lyrics3 block into `out`. 0 when one was read; 1 when
/// the file has none or a malformed one (field sizes that do not add up to
/// the block's, ids that are no three capital letters), `out` then empty;
/// otherwise the error number of a file that cannot be read.
KESTREL_API std::int32_t ReadLyrics3(const std::string& FileName, Lyrics3& out);

/// Removes the file's Lyrics3 block (v1 or v2), as WriteAPETag rewrites the
/// end of the file; what follows it stays. 0 when removed, 1 when there is
/// none, otherwise the error number of a file that cannot be written.
KESTREL_API std::int32_t RemoveLyrics3(const std::string& FileName);

/// @}

} // namespace kestrel
