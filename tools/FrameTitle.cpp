/*
 * Finds the title of a frame kind by its name, in full or shortened. FrameTitle looks in one hash
 * map, which its first call builds from kOtherTitles and the table of FrameNames. ShortFrameTitle
 * tries its own table first and falls back on FrameTitle. Names must match exactly, and one that
 * is in no table gives nullptr, which a caller has to check before printing. The titles are string
 * literals, so the returned pointers stay valid and are not to be freed.
 */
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

// Short forms of the titles longer than a column of `show` takes.
constexpr std::array<std::pair<std::string_view, const char*>, 36> kShortTitles = {{
    {"ENCR", "Encryption method"},
    {"GEOB", "Encapsulated object"},
    {"GRID", "Group identification"},
    {"MLLT", "MPEG location table"},
    {"POSS", "Position sync"},
    {"RBUF", "Recommended buffer"},
    {"RVAD", "Volume adjustment"},
    {"SYLT", "Synced lyrics"},
    {"SYTC", "Synced tempo codes"},
    {"TIT1", "Content group"},
    {"TIT3", "Subtitle"},
    {"TOAL", "Original album"},
    {"TOLY", "Original lyricist"},
    {"TOPE", "Original artist"},
    {"TPE2", "Band"},
    {"TPE3", "Conductor"},
    {"TPE4", "Remixed by"},
    {"TRCK", "Track"},
    {"TRSN", "Radio station"},
    {"TRSO", "Radio station owner"},
    {"TSRC", "ISRC"},
    {"TSSE", "Encoder settings"},
    {"TXXX", "User text"},
    {"USLT", "Lyrics"},
    {"WCOP", "Copyright URL"},
    {"WOAF", "Audio file URL"},
    {"WOAR", "Artist URL"},
    {"WOAS", "Audio source URL"},
    {"WORS", "Radio station URL"},
    {"WPUB", "Publisher URL"},
    {"WXXX", "User URL"},
    {"EQU2", "Equalisation"},
    {"RVA2", "Volume adjustment"},
    {"XRVA", "Volume adjustment"},
    {"ASPI", "Audio seek points"},
    {"TSO2", "Album artist sort"},
}};

} // namespace

const char* FrameTitle(const std::string& name)
{
    // Asked for every frame that show lists: one table, made once.
    static const std::unordered_map<std::string_view, const char*> titles = [] {
        // The keys are views of string literals, which outlive the map. A view of a temporary
        // string would dangle here.
        std::unordered_map<std::string_view, const char*> all(kOtherTitles.begin(), kOtherTitles.end());
        // emplace leaves an existing entry alone, so a name added to both tables would keep its
        // title from kOtherTitles. At present the two share no name.
        for (const FrameName& named : FrameNames())
            all.emplace(named.name, named.title);
        return all;
    }();
    // The name is looked up as a view, without a copy; the map does not keep it.
    const auto found = titles.find(name);
    return found == titles.end() ? nullptr : found->second;
}

// TRCK is in the short table and gives "Track" instead of "Track number/Position in set". TALB is
// not, and gives its full title "Album".
const char* ShortFrameTitle(const std::string& name)
{
    // The short table is searched on its own and is not merged into the map, so FrameTitle still
    // gives the long form of the same name.
    for (const auto& [id, title] : kShortTitles)
        if (id == name)
            return title;
    // A kind without a short form is no error: a new title needs an entry in the short table only
    // when it is too long for the column.
    return FrameTitle(name);
}

} // namespace kestrel::tool
