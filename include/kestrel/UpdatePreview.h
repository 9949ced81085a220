#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

/// \addtogroup writing
/// @{

/// The ID3v2 tag that an update of a tag object would write into a file,
/// rendered in memory (ID3Tag::PreviewUpdateV2): plain data, nothing written.
struct UpdatePreview {
    /// One frame of the rendered tag.
    struct Frame {
        std::string id;        ///< as the rendered tag holds it: "TIT2"
        std::string key;       ///< its identity key (Catalogue::IdentityKey): "TXXX:description"
        std::int32_t size = 0; ///< the body size of its header
        /// True when the frame's bytes are those of a frame of the file's
        /// tag, written back as they are; false for one rendered anew from
        /// its fields (changed, added, or converted into other bytes).
        bool kept = false;
    };

    /// The version of the rendered tag: 3 or 4; 0 when the update writes no
    /// tag (every frame removed, or none to write into a file without one).
    std::int32_t version = 0;
    /// The frames in tag order.
    std::vector<Frame> frames;
    /// The ids of the file's frames that the version written has no form
    /// for, as DroppedFramesV2 would give them after the update, one by one.
    std::vector<std::string> dropped;
    /// True when the update would leave the file's tag as it is, byte for byte.
    bool unchanged = false;
};

/// @}

} // namespace kestrel
