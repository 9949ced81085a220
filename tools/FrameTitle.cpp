#include "FrameTitle.h"

#include "FrameNames.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kestrel::tool {

namespace {

// Kinds outside the catalogue of names.
constexpr std::array<std::pair<std::string_view, const char*>, 38> kOtherTitles = {{
    {"APIC", "Attached picture"},
    {"COMM", "Comments"},
    // New in ID3v2.4.
    {"ASPI", "Audio seek point index"},
    {"EQU2", "Equalisation (2)"},
    {"RVA2", "Relative volume adjustment (2)"},
    {"SEEK", "Seek frame"},
    {"SIGN", "Signature frame"},
    {"TDEN", "Encoding time"},
    {"TDOR", "Original release time"},
    {"TDRC", "Recording time"},
    {"TDRL", "Release time"},
    {"TDTG", "Tagging time"},
    {"TIPL", "Involved people list"},
    {"TMCL", "Musician credits list"},
    {"TMOO", "Mood"},
    {"TPRO", "Produced notice"},
    {"TSOA", "Album sort order"},
    {"TSOP", "Performer sort order"},
    {"TSOT", "Title sort order"},
    {"TSST", "Set subtitle"},
    // Chapters (an addendum to 2.3 and 2.4).
    {"CHAP", "Chapter"},
    {"CTOC", "Table of contents"},
    // iTunes and other taggers.
    {"TCMP", "Compilation"},
    {"TSO2", "Album artist sort order"},
    {"TSOC", "Composer sort order"},
    {"GRP1", "Grouping"},
    {"MVNM", "Movement name"},
    {"MVIN", "Movement number"},
    {"PCST", "Podcast"},
    {"TCAT", "Podcast category"},
    {"TDES", "Podcast description"},
    {"TGID", "Podcast identifier"},
    {"TKWD", "Podcast keywords"},
    {"WFED", "Podcast feed"},
    {"RGAD", "Replay gain adjustment"},
    {"XRVA", "Relative volume adjustment (2)"}, // RVA2 as some 2.3 taggers write it
    {"NCON", "MusicMatch data"},
    {"XDOR", "Original release time"}, // TDOR as some 2.3 taggers write it
}};

} // namespace

const char* FrameTitle(const std::string& name)
{
    // Asked for every frame that show lists: one table, made once.
    static const std::unordered_map<std::string_view, const char*> titles = [] {
        std::unordered_map<std::string_view, const char*> all(kOtherTitles.begin(), kOtherTitles.end());
        for (const FrameName& named : FrameNames())
            all.emplace(named.name, named.title);
        return all;
    }();
    const auto found = titles.find(name);
    return found == titles.end() ? nullptr : found->second;
}

} // namespace kestrel::tool
