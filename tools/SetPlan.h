#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// The changes that `set` makes to every file, checked once before the batch.
struct SetPlan {
    struct V1 {
        std::optional<std::string> title, artist, album, year, comment;
        std::optional<std::uint8_t> track, genre;
        bool any() const { return title || artist || album || year || comment || track || genre; }
    };
    struct V2 {
        std::vector<std::pair<std::string, Value>> frames; // by frame name; an empty value removes the frame
        std::optional<std::string> comment;                // the comment without description
        std::optional<std::string> tempo, mood, situation, preference;
        bool any() const { return !frames.empty() || comment || tempo || mood || situation || preference; }
    };

    std::optional<V1> v1; // absent: the trailer is not touched
    std::optional<V2> v2; // absent: the ID3v2 tag is not touched

    // Gives the changes to the tag object, as pending changes.
    static void Apply(const V1& v1, ID3Tag& tag);
    static void Apply(const V2& v2, ID3Tag& tag);
};

} // namespace kestrel::tool
