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
    // A year ("2026") or a date ("2026-05-01"); all empty to clear it.
    struct Date {
        std::string text;
        std::string year;
        std::string dayMonth; // DDMM; empty: no day given
    };
    struct V2 {
        std::vector<std::pair<std::string, Value>> frames; // by frame name; an empty value removes the frame
        std::optional<Date> date;
        std::optional<std::string> comment; // the comment without description
        std::string commentLanguage;         // of that comment; empty: XXX for a new one
        std::optional<std::string> tempo, mood, situation, preference;
        bool any() const { return !frames.empty() || date || comment || tempo || mood || situation || preference; }
    };

    std::optional<V1> v1; // absent: the trailer is not touched
    std::optional<V2> v2; // absent: the ID3v2 tag is not touched

    // Gives the changes to the tag object, as pending changes. `v24`: the
    // tag read is an ID3v2.4 tag, whose year frame is the recording time.
    static void Apply(const V1& v1, ID3Tag& tag);
    static void Apply(const V2& v2, ID3Tag& tag, bool v24);
};

} // namespace kestrel::tool
