#pragma once

#include <kestrel/Catalogue.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel::tool {

// What one object of `show --json`, edited, asks of its file. A section
// key missing from the object leaves that tag alone, null removes it, an
// object makes it match; within a section, a missing key leaves its part
// alone.
struct ApplyPlan {
    enum class Section { Keep, Remove, Match };

    struct V1 {
        std::optional<std::string> title, artist, album, year, comment;
        std::optional<std::uint8_t> track, genre;
    };
    // A frame whose whole content the JSON carries.
    struct Frame {
        // Text (T??? but TXXX, IPLS, TIPL, TMCL: strings), UserText (TXXX:
        // description, strings), Link (W??? but WXXX: one URL), UserLink
        // (WXXX: description, URL), Lyrics (USLT: description, language,
        // text) or PlayCounter (PCNT: play count).
        FrameKind kind = FrameKind::Text;
        std::string name; // as GetFrameV2 and SetFrameV2 take it
        std::string description, language;
        std::vector<std::string> texts; // a link or lyrics: one
        double counter = 0;

        bool SameKey(const Frame& other) const
        {
            return name == other.name && description == other.description && language == other.language;
        }
        bool SameContent(const Frame& other) const { return texts == other.texts && counter == other.counter; }
    };
    struct Comment {
        std::string description, language, text;
    };
    // Edits the picture at a 1-based position; what is not given stays.
    struct Picture {
        int index = 0;
        std::optional<std::uint8_t> type;
        std::optional<std::string> description;
    };
    struct V2 {
        std::optional<std::vector<Frame>> frames;
        std::optional<std::vector<Comment>> comments;
        std::optional<std::vector<Picture>> pictures;
        std::optional<std::string> tempo, mood, situation, preference;
    };

    std::string file;
    Section v1Section = Section::Keep;
    Section v2Section = Section::Keep;
    V1 v1;
    V2 v2;
};

// Why a line cannot be applied.
struct PlanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The plan of one object; nothing for an error line (an "error" key),
// which has nothing to apply. Throws PlanError for an object without a
// file name or with a value of the wrong type. Unknown keys are ignored.
std::optional<ApplyPlan> PlanFromJson(const nlohmann::json& object);

// The name that reaches a frame of this id through GetFrameV2 and
// SetFrameV2 (2.2 ids by their 2.3 names), with the kind of its content;
// nothing for a frame that apply does not write.
std::optional<ApplyPlan::Frame> WritableFrame(const std::string& id);

} // namespace kestrel::tool
