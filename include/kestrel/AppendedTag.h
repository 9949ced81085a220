#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup othertags
/// @{

/// An ID3v2.4 tag appended at the end of the file (closed by its "3DI"
/// footer, before an ID3v1 trailer or an APEv2 tag), beside the tag at the
/// start that ID3Tag reads and writes. Read-only.
struct AppendedID3v2Tag {
    /// One frame of the appended tag.
    struct Frame {
        std::string id;        ///< as the tag holds it
        std::int32_t size = 0; ///< the body size that the frame header declares
        /// The frame's texts (a description first, as "description: text"),
        /// URL or owner as UTF-8; empty for a frame whose body Kestrel does
        /// not read, or byte data.
        std::string text;
    };

    std::int32_t version = 4;  ///< the major version that its header holds
    std::int64_t offset = 0;   ///< where its header starts in the file
    std::int64_t size = 0;     ///< header, frames, padding and footer
    std::vector<Frame> frames; ///< in tag order
};

/// Reads the appended tag. 0 when one was read; 1 when the file has none or
/// one whose header does not match its footer or whose frames are no tag's;
/// otherwise the error number of a file that cannot be read.
KESTREL_API std::int32_t ReadAppendedID3v2Tag(const std::string& FileName, AppendedID3v2Tag& out);

/// Removes the appended tag, as RemoveAPETag rewrites the end of the file;
/// what follows it stays. 0 when removed, 1 when there is none, otherwise
/// the error number of a file that cannot be written.
KESTREL_API std::int32_t RemoveAppendedID3v2Tag(const std::string& FileName);

/// @}

} // namespace kestrel
