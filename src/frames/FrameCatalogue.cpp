/*
 * Holds one constant table of frame identifiers, names and titles and answers lookups in both
 * directions. Lookups by name go through FindTagFrame, a binary search in a sorted index that is
 * built from the table at compile time and covers the frames of a tag only. Lookups by identifier
 * go through FindRow, which scans the whole table and so reaches the other rows too, unless the
 * caller limits the range first. Nothing changes at run time, so the calls can come in any order.
 */
#include "frames/FrameCatalogue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrel::modConst {

namespace {

struct CatalogueRow {
    std::int32_t id;
    std::string_view name;
    std::string_view title;
    bool foundByName; // FrameIDFromName knows the row
};

// -1 and 100 to 106 are names of our own (the MusicMatch fields and file
// facts), never frames of a tag; 75 and 76 are ID3v2.2 meta frames without a
// four-character name. The titles are shown to clients as they stand.
constexpr std::array<CatalogueRow, 85> kCatalogue = {{
    {-1, "TPE1", "Lead performer(s)/Soloist(s)", false},
    {0, "????", "No known frame", true},
    {1, "AENC", "Audio encryption", true},
    {2, "APIC", "Attached picture", false},
    {3, "COMM", "Comments", false},
    {4, "COMR", "Commercial frame", true},
    {5, "ENCR", "Encryption method registration", true},
    {6, "EQUA", "Equalization", true},
    {7, "ETCO", "Event timing codes", true},
    {8, "GEOB", "General encapsulated object", true},
    {9, "GRID", "Group identification registration", true},
    {10, "IPLS", "Involved people list", true},
    {11, "LINK", "Linked information", true},
    {12, "MCDI", "Music CD identifier", true},
    {13, "MLLT", "MPEG location lookup table", true},
    {14, "OWNE", "Ownership frame", true},
    {15, "PRIV", "Private frame", true},
    {16, "PCNT", "Play counter", true},
    {17, "POPM", "Popularimeter", true},
    {18, "POSS", "Position synchronisation frame", true},
    {19, "RBUF", "Recommended buffer size", true},
    {20, "RVAD", "Relative volume adjustment", true},
    {21, "RVRB", "Reverb", true},
    {22, "SYLT", "Synchronized lyric/text", true},
    {23, "SYTC", "Synchronized tempo codes", true},
    {24, "TALB", "Album", true},
    {25, "TBPM", "BPM (beats per minute)", true},
    {26, "TCOM", "Composer", true},
    {27, "TCON", "Genre", true},
    {28, "TCOP", "Copyright message", true},
    {29, "TDAT", "Date", true},
    {30, "TDLY", "Playlist delay", true},
    {31, "TENC", "Encoded by", true},
    {32, "TEXT", "Lyricist/Text writer", true},
    {33, "TFLT", "File type", true},
    {34, "TIME", "Time", true},
    {35, "TIT1", "Content group description", true},
    {36, "TIT2", "Title", true},
    {37, "TIT3", "Subtitle/Description refinement", true},
    {38, "TKEY", "Initial key", true},
    {39, "TLAN", "Language", true},
    {40, "TLEN", "Length", true},
    {41, "TMED", "Media type", true},
    {42, "TOAL", "Original album/movie/show title", true},
    {43, "TOFN", "Original filename", true},
    {44, "TOLY", "Original lyricist/text writer", true},
    {45, "TOPE", "Original artist/performer", true},
    {46, "TORY", "Original release year", true},
    {47, "TOWN", "File owner/licensee", true},
    {48, "TPE1", "Artist", true},
    {49, "TPE2", "Band/orchestra/accompaniment", true},
    {50, "TPE3", "Conductor/performer refinement", true},
    {51, "TPE4", "Interpreted, remixed, modified by", true},
    {52, "TPOS", "Part of a set", true},
    {53, "TPUB", "Publisher", true},
    {54, "TRCK", "Track number/Position in set", true},
    {55, "TRDA", "Recording dates", true},
    {56, "TRSN", "Internet radio station name", true},
    {57, "TRSO", "Internet radio station owner", true},
    {58, "TSIZ", "Size", true},
    {59, "TSRC", "ISRC (international standard recording code)", true},
    {60, "TSSE", "Software/Hardware and settings used for encoding", true},
    {61, "TXXX", "User defined text information", true},
    {62, "TYER", "Year", true},
    {63, "UFID", "Unique file identifier", true},
    {64, "USER", "Terms of use", true},
    {65, "USLT", "Unsynchronized lyric/text transcription", true},
    {66, "WCOM", "Commercial information", true},
    {67, "WCOP", "Copyright/Legal infromation", true},
    {68, "WOAF", "Official audio file webpage", true},
    {69, "WOAR", "Official artist/performer webpage", true},
    {70, "WOAS", "Official audio source webpage", true},
    {71, "WORS", "Official internet radio station homepage", true},
    {72, "WPAY", "Payment", true},
    {73, "WPUB", "Official publisher webpage", true},
    {74, "WXXX", "User defined URL link", true},
    {75, "    ", "Encrypted meta frame (id3v2.2.x)", false},
    {76, "    ", "Compressed meta frame (id3v2.2.1)", false},
    {100, "SIZE", "Size", false},
    {101, "MODI", "Modified", false},
    {102, "FULP", "Full Path", false},
    {103, "PREF", "Preference", false},
    {104, "MOOD", "Mood", false},
    {105, "TEMP", "Tempo", false},
    {106, "SITU", "Situation", false},
}};

// Both ends are inclusive. The index, its compile-time checks and FrameNameOfKind rely on this
// range.
constexpr std::int32_t kFirstTagFrame = 1;
constexpr std::int32_t kLastTagFrame = 74;

// A four-character frame name as one number; the numbers sort as the names.
constexpr std::uint32_t NameKey(std::string_view name)
{
    // Each character moves the earlier ones up by eight bits, so "TIT2" becomes 0x54495432. The
    // first character lands in the top byte, which gives the numbers the order of the names. This
    // holds for exactly four characters; a longer name would lose its first ones.
    std::uint32_t key = 0;
    for (const char c : name)
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

// The row is a position in kCatalogue, not an identifier: "APIC" has identifier 2 but stands at
// position 3, because the table begins with -1 and 0.
struct NameIndexEntry {
    std::uint32_t key;
    std::size_t row;
};

// The rows of the frames of a tag (1 to 74, one row each) by name, so that
// the lookups by name, run for every frame of every file read, search
// instead of scanning.
constexpr std::size_t kTagFrameCount = kLastTagFrame - kFirstTagFrame + 1;
constexpr std::array<NameIndexEntry, kTagFrameCount> kTagFramesByName = [] {
    std::array<NameIndexEntry, kTagFrameCount> index{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        // The filter also keeps the names unique: "TPE1" stands in the table under -1 and 48, and
        // only 48 enters the index. A row too many in this range would write past the array, which
        // does not compile in a constant expression.
        if (kCatalogue[i].id >= kFirstTagFrame && kCatalogue[i].id <= kLastTagFrame)
            index[n++] = {NameKey(kCatalogue[i].name), i};
    }
    // The table is ordered by identifier, which is not quite the order of the names ("RVAD" comes
    // before "RVRB", but "TEXT" before "TFLT" and "IPLS" after "GRID" are no rule to build on), so
    // the binary search needs this sort.
    std::sort(index.begin(), index.end(),
              [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.key < b.key; });
    return index;
}();
// Frames of a tag only, four characters each and strictly ascending: every
// frame of a tag has its row and no name two.
static_assert(std::all_of(kTagFramesByName.begin(), kTagFramesByName.end(), [](const NameIndexEntry& e) {
    // If a row were missing, the last entries would keep row 0, whose identifier is -1, and the
    // build would stop here.
    return kCatalogue[e.row].id >= kFirstTagFrame && kCatalogue[e.row].name.size() == 4;
}));
static_assert(std::adjacent_find(kTagFramesByName.begin(), kTagFramesByName.end(),
                                 [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.key >= b.key; }) ==
              kTagFramesByName.end());

// Gives a pointer into the constant table, or nullptr for a name that no frame of a tag has. The
// comparison is exact, so "tit2" is not found.
const CatalogueRow* FindTagFrame(std::string_view name)
{
    // The length has to be checked before the key is made: "XTIT2" would lose its X in the shifts
    // and be taken for "TIT2".
    if (name.size() != 4)
        return nullptr;
    const std::uint32_t key = NameKey(name);
    const auto found = std::lower_bound(kTagFramesByName.begin(), kTagFramesByName.end(), key,
                                        [](const NameIndexEntry& e, std::uint32_t k) { return e.key < k; });
    // lower_bound gives the first entry that is not below the key, which need not be a match:
    // "TIT4" lands on "TKEY". Only an equal key counts.
    return found != kTagFramesByName.end() && found->key == key ? &kCatalogue[found->row] : nullptr;
}

// Identifiers cannot serve as positions, since the table starts at -1 and jumps from 76 to 100;
// hence the scan. nullptr means that no row has the identifier.
const CatalogueRow* FindRow(std::int32_t id)
{
    for (const CatalogueRow& row : kCatalogue) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace

std::int32_t FrameIDFromName(const std::string& FrameName)
{
    // "????" (0) and the names of our own are no frames of a tag and give 0 too.
    const CatalogueRow* row = FindTagFrame(FrameName);
    // The flag is the whole difference from FrameKindFromName: "APIC" finds its row in both, but
    // gives 0 here and 2 there.
    return row && row->foundByName ? row->id : 0;
}

Value FrameInfo(std::int32_t FrameID, std::int32_t InfoType)
{
    // All rows can be reached here: -1 and 48 both give the name "TPE1", with different titles,
    // and 75 gives a name of four spaces.
    const CatalogueRow* row = FindRow(FrameID);
    switch (InfoType) {
    case 1:
        return Value(row ? std::string(row->name) : std::string());
    case 2:
        return Value(row ? std::string(row->title) : std::string());
    default:
        return Value();
    }
}

std::int32_t FrameKindFromName(const std::string& FrameName)
{
    const CatalogueRow* row = FindTagFrame(FrameName);
    return row ? row->id : 0;
}

std::string FrameNameOfKind(std::int32_t FrameID)
{
    if (FrameID < kFirstTagFrame || FrameID > kLastTagFrame)
        return {};
    return std::string(FindRow(FrameID)->name);
}

} // namespace kestrel::modConst
