#pragma once

#include <kestrel/SyncedLyrics.h>
#include <kestrel/Value.h>

#include "RatingOptions.h"
#include "TagFields.h"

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
    using Described = std::pair<std::string, std::string>; // description (or id) and value (or key)
    struct V2 {
        std::vector<std::pair<std::string, Value>> frames; // by frame name; an empty value removes the frame
        std::optional<Date> date;
        std::optional<std::string> comment; // the comment without description
        std::string language;               // of that comment and the lyrics; empty: XXX for new ones
        std::optional<std::string> tempo, mood, situation, preference;
        std::vector<Described> userTexts, userLinks; // TXXX and WXXX by description; an empty value removes
        std::optional<std::string> lyrics;           // USLT; empty removes
        std::string lyricsDescription;
        std::optional<SyncedLyrics> syncedLyrics; // SYLT; no lines removes
        std::string syncedDescription;
        std::vector<Described> deletions; // frame id and description, owner or e-mail (empty: every frame)
        // Text frames of several values, by frame name: an ID3v2.4 list, in
        // 2.3 joined as SetTextsV2 joins them, with v23Separator where the
        // format has no separator of its own.
        std::vector<std::pair<std::string, std::vector<std::string>>> texts;
        std::string v23Separator = "/";
        std::vector<RatingChange> ratings; // POPM by e-mail
        bool any() const
        {
            return !frames.empty() || date || comment || tempo || mood || situation || preference ||
                   !userTexts.empty() || !userLinks.empty() || lyrics || syncedLyrics || !deletions.empty() ||
                   !texts.empty() || !ratings.empty();
        }
    };

    std::optional<V1> v1; // absent: the trailer is not touched
    std::optional<V2> v2; // absent: the ID3v2 tag is not touched

    // Gives the changes to the tag object, as pending changes. `v24`: the
    // tag read is an ID3v2.4 tag, whose year frame is the recording time.
    static void Apply(const V1& v1, ID3Tag& tag);
    // The frames told apart by description that the changes set.
    static DescribedFields SetFrames(const V2& v2);
    static void Apply(const V2& v2, ID3Tag& tag, bool v24);
    // The fields of a dry run (see TagFields) that the changes remove from
    // the tag as read, which the tag object still gives until the write.
    static std::vector<std::string> RemovedFields(const V2& v2, ID3Tag& tag);
};

} // namespace kestrel::tool
