#pragma once

// The frames of ID3v2 that Kestrel knows, one row per frame: its ids in
// every version, its kind (which gives its field layout and identity-key
// rule), the versions that hold it, its number in the automation layer,
// its titles. Everything that asks what a frame id means asks here.

#include <kestrel/Catalogue.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrel::id3v2 {

// The versions that hold a frame as it is, one bit each.
enum Versions : std::uint8_t {
    kV22 = 1,
    kV23 = 2,
    kV24 = 4,
    k22And23 = kV22 | kV23,
    k23And24 = kV23 | kV24,
    kAllVersions = kV22 | kV23 | kV24,
};

struct FrameRow {
    std::string_view id;  // ID3v2.3 and 2.4; empty for a frame of 2.2 only
    std::string_view v22; // empty where ID3v2.2 has none
    FrameKind kind;
    std::uint8_t versions;
    std::int32_t number; // the automation layer's frame identifier; 0 for none
    std::string_view title;
    std::string_view shortTitle; // empty: the title
    // The frame it becomes in the other of ID3v2.3 and 2.4, where that
    // version lacks it: TYER -> TDRC, TDRC -> TYER.
    std::string_view otherForm = {};
};

using K = FrameKind;

// Numbered rows first, in their order (1 to 76); the titles of the numbered
// rows are the automation layer's and are given to clients as they stand
// ("infromation" included). The 2.2 ids GP1, MVI, MVN, PCS, TCP, TS2, TSA,
// TSC, TSP and TST are iTunes' own, which it writes into 2.2 tags.
inline constexpr std::array kFrameTable = std::to_array<FrameRow>({
    {"AENC", "CRA", K::AudioEncryption, kAllVersions, 1, "Audio encryption", ""},
    {"APIC", "PIC", K::Picture, kAllVersions, 2, "Attached picture", ""},
    {"COMM", "COM", K::Comment, kAllVersions, 3, "Comments", ""},
    {"COMR", "", K::Commercial, k23And24, 4, "Commercial frame", ""},
    {"ENCR", "", K::EncryptionMethod, k23And24, 5, "Encryption method registration", "Encryption method"},
    {"EQUA", "EQU", K::BinaryTable, k22And23, 6, "Equalization", ""}, // EQU2 in 2.4, of another form
    {"ETCO", "ETC", K::TimedTable, kAllVersions, 7, "Event timing codes", ""},
    {"GEOB", "GEO", K::EncapsulatedObject, kAllVersions, 8, "General encapsulated object", "Encapsulated object"},
    {"GRID", "", K::GroupIdentification, k23And24, 9, "Group identification registration", "Group identification"},
    {"IPLS", "IPL", K::People, k22And23, 10, "Involved people list", "", "TIPL"},
    {"LINK", "", K::LinkedInformation, k23And24, 11, "Linked information", ""}, // 2.2's LNK links by 3-character ids
    {"MCDI", "MCI", K::BinaryTable, kAllVersions, 12, "Music CD identifier", ""},
    {"MLLT", "MLL", K::BinaryTable, kAllVersions, 13, "MPEG location lookup table", "MPEG location table"},
    {"OWNE", "", K::Ownership, k23And24, 14, "Ownership frame", ""},
    {"PRIV", "", K::Private, k23And24, 15, "Private frame", ""},
    {"PCNT", "CNT", K::PlayCounter, kAllVersions, 16, "Play counter", ""},
    {"POPM", "POP", K::Popularimeter, kAllVersions, 17, "Popularimeter", ""},
    {"POSS", "", K::TimedTable, k23And24, 18, "Position synchronisation frame", "Position sync"},
    {"RBUF", "BUF", K::BinaryTable, kAllVersions, 19, "Recommended buffer size", "Recommended buffer"},
    {"RVAD", "RVA", K::BinaryTable, k22And23, 20, "Relative volume adjustment", "Volume adjustment"}, // RVA2 in 2.4
    {"RVRB", "REV", K::BinaryTable, kAllVersions, 21, "Reverb", ""},
    {"SYLT", "SLT", K::SyncedLyrics, kAllVersions, 22, "Synchronized lyric/text", "Synced lyrics"},
    {"SYTC", "STC", K::TimedTable, kAllVersions, 23, "Synchronized tempo codes", "Synced tempo codes"},
    {"TALB", "TAL", K::Text, kAllVersions, 24, "Album", ""},
    {"TBPM", "TBP", K::Text, kAllVersions, 25, "BPM (beats per minute)", ""},
    {"TCOM", "TCM", K::Text, kAllVersions, 26, "Composer", ""},
    {"TCON", "TCO", K::Text, kAllVersions, 27, "Genre", ""},
    {"TCOP", "TCR", K::Text, kAllVersions, 28, "Copyright message", ""},
    {"TDAT", "TDA", K::Text, k22And23, 29, "Date", "", "TDRC"},
    {"TDLY", "TDY", K::Text, kAllVersions, 30, "Playlist delay", ""},
    {"TENC", "TEN", K::Text, kAllVersions, 31, "Encoded by", ""},
    {"TEXT", "TXT", K::Text, kAllVersions, 32, "Lyricist/Text writer", ""},
    {"TFLT", "TFT", K::Text, kAllVersions, 33, "File type", ""},
    {"TIME", "TIM", K::Text, k22And23, 34, "Time", "", "TDRC"},
    {"TIT1", "TT1", K::Text, kAllVersions, 35, "Content group description", "Content group"},
    {"TIT2", "TT2", K::Text, kAllVersions, 36, "Title", ""},
    {"TIT3", "TT3", K::Text, kAllVersions, 37, "Subtitle/Description refinement", "Subtitle"},
    {"TKEY", "TKE", K::Text, kAllVersions, 38, "Initial key", ""},
    {"TLAN", "TLA", K::Text, kAllVersions, 39, "Language", ""},
    {"TLEN", "TLE", K::Text, kAllVersions, 40, "Length", ""},
    {"TMED", "TMT", K::Text, kAllVersions, 41, "Media type", ""},
    {"TOAL", "TOT", K::Text, kAllVersions, 42, "Original album/movie/show title", "Original album"},
    {"TOFN", "TOF", K::Text, kAllVersions, 43, "Original filename", ""},
    {"TOLY", "TOL", K::Text, kAllVersions, 44, "Original lyricist/text writer", "Original lyricist"},
    {"TOPE", "TOA", K::Text, kAllVersions, 45, "Original artist/performer", "Original artist"},
    {"TORY", "TOR", K::Text, k22And23, 46, "Original release year", "", "TDOR"},
    {"TOWN", "", K::Text, k23And24, 47, "File owner/licensee", ""},
    {"TPE1", "TP1", K::Text, kAllVersions, 48, "Artist", ""},
    {"TPE2", "TP2", K::Text, kAllVersions, 49, "Band/orchestra/accompaniment", "Band"},
    {"TPE3", "TP3", K::Text, kAllVersions, 50, "Conductor/performer refinement", "Conductor"},
    {"TPE4", "TP4", K::Text, kAllVersions, 51, "Interpreted, remixed, modified by", "Remixed by"},
    {"TPOS", "TPA", K::Text, kAllVersions, 52, "Part of a set", ""},
    {"TPUB", "TPB", K::Text, kAllVersions, 53, "Publisher", ""},
    {"TRCK", "TRK", K::Text, kAllVersions, 54, "Track number/Position in set", "Track"},
    {"TRDA", "TRD", K::Text, k22And23, 55, "Recording dates", ""}, // 2.4 has no form for it
    {"TRSN", "", K::Text, k23And24, 56, "Internet radio station name", "Radio station"},
    {"TRSO", "", K::Text, k23And24, 57, "Internet radio station owner", "Radio station owner"},
    {"TSIZ", "TSI", K::Text, k22And23, 58, "Size", ""}, // 2.4 has no form for it
    {"TSRC", "TRC", K::Text, kAllVersions, 59, "ISRC (international standard recording code)", "ISRC"},
    {"TSSE", "TSS", K::Text, kAllVersions, 60, "Software/Hardware and settings used for encoding", "Encoder settings"},
    {"TXXX", "TXX", K::UserText, kAllVersions, 61, "User defined text information", "User text"},
    {"TYER", "TYE", K::Text, k22And23, 62, "Year", "", "TDRC"},
    {"UFID", "UFI", K::UniqueFileIdentifier, kAllVersions, 63, "Unique file identifier", ""},
    {"USER", "", K::TermsOfUse, k23And24, 64, "Terms of use", ""},
    {"USLT", "ULT", K::Lyrics, kAllVersions, 65, "Unsynchronized lyric/text transcription", "Lyrics"},
    {"WCOM", "WCM", K::Link, kAllVersions, 66, "Commercial information", ""},
    {"WCOP", "WCP", K::Link, kAllVersions, 67, "Copyright/Legal infromation", "Copyright URL"},
    {"WOAF", "WAF", K::Link, kAllVersions, 68, "Official audio file webpage", "Audio file URL"},
    {"WOAR", "WAR", K::Link, kAllVersions, 69, "Official artist/performer webpage", "Artist URL"},
    {"WOAS", "WAS", K::Link, kAllVersions, 70, "Official audio source webpage", "Audio source URL"},
    {"WORS", "", K::Link, k23And24, 71, "Official internet radio station homepage", "Radio station URL"},
    {"WPAY", "", K::Link, k23And24, 72, "Payment", ""},
    {"WPUB", "WPB", K::Link, kAllVersions, 73, "Official publisher webpage", "Publisher URL"},
    {"WXXX", "WXX", K::UserLink, kAllVersions, 74, "User defined URL link", "User URL"},
    // ID3v2.2 meta frames; later versions flag the frame instead.
    {"", "CRM", K::Other, kV22, 75, "Encrypted meta frame (id3v2.2.x)", "Encrypted meta frame"},
    {"", "CDM", K::Other, kV22, 76, "Compressed meta frame (id3v2.2.1)", "Compressed meta frame"},
    // New in ID3v2.4.
    {"ASPI", "", K::BinaryTable, kV24, 0, "Audio seek point index", "Audio seek points"},
    {"EQU2", "", K::Equalisation, kV24, 0, "Equalisation (2)", "Equalisation"},
    {"RVA2", "", K::VolumeAdjustment, kV24, 0, "Relative volume adjustment (2)", "Volume adjustment"},
    {"SEEK", "", K::BinaryTable, kV24, 0, "Seek frame", ""},
    {"SIGN", "", K::Signature, kV24, 0, "Signature frame", ""},
    {"TDEN", "", K::Text, kV24, 0, "Encoding time", ""},
    {"TDOR", "", K::Text, kV24, 0, "Original release time", "", "TORY"},
    {"TDRC", "", K::Text, kV24, 0, "Recording time", "", "TYER"}, // and TDAT, TIME
    {"TDRL", "", K::Text, kV24, 0, "Release time", ""},
    {"TDTG", "", K::Text, kV24, 0, "Tagging time", ""},
    {"TIPL", "", K::People, kV24, 0, "Involved people list", "", "IPLS"},
    {"TMCL", "", K::People, kV24, 0, "Musician credits list", "", "IPLS"},
    {"TMOO", "", K::Text, kV24, 0, "Mood", ""},
    {"TPRO", "", K::Text, kV24, 0, "Produced notice", ""},
    {"TSST", "", K::Text, kV24, 0, "Set subtitle", ""},
    // Sort orders of 2.4 that iTunes writes and reads in 2.2 and 2.3 tags too.
    {"TSOA", "TSA", K::Text, kAllVersions, 0, "Album sort order", ""},
    {"TSOP", "TSP", K::Text, kAllVersions, 0, "Performer sort order", ""},
    {"TSOT", "TST", K::Text, kAllVersions, 0, "Title sort order", ""},
    // Chapters, an addendum to 2.3 and 2.4.
    {"CHAP", "", K::Chapter, k23And24, 0, "Chapter", ""},
    {"CTOC", "", K::TableOfContents, k23And24, 0, "Table of contents", ""},
    // iTunes.
    {"TCMP", "TCP", K::Text, kAllVersions, 0, "Compilation", ""}, // "1"
    {"TSO2", "TS2", K::Text, kAllVersions, 0, "Album artist sort order", "Album artist sort"},
    {"TSOC", "TSC", K::Text, kAllVersions, 0, "Composer sort order", ""},
    {"GRP1", "GP1", K::Text, kAllVersions, 0, "Grouping", ""}, // TIT1 is iTunes' "work" since 12.5
    {"MVNM", "MVN", K::Text, kAllVersions, 0, "Movement name", ""},
    {"MVIN", "MVI", K::Text, kAllVersions, 0, "Movement number", ""}, // "number/count"
    {"PCST", "PCS", K::Other, kAllVersions, 0, "Podcast", ""},
    {"TCAT", "", K::Text, k23And24, 0, "Podcast category", ""},
    {"TDES", "", K::Text, k23And24, 0, "Podcast description", ""},
    {"TGID", "", K::Text, k23And24, 0, "Podcast identifier", ""},
    {"TKWD", "", K::Text, k23And24, 0, "Podcast keywords", ""},
    {"WFED", "", K::Link, k23And24, 0, "Podcast feed", ""},
    // Other taggers; kept as read in either version.
    {"RGAD", "", K::Other, k23And24, 0, "Replay gain adjustment", ""},
    {"XRVA", "", K::VolumeAdjustment, k23And24, 0, "Relative volume adjustment (2)",
     "Volume adjustment"}, // RVA2 in 2.3
    {"NCON", "", K::Other, k23And24, 0, "MusicMatch data", ""},
    {"XDOR", "", K::Other, k23And24, 0, "Original release time", ""}, // TDOR in 2.3
});

// An id of three or four characters as one number; the numbers of ids of
// one length sort as the ids.
constexpr std::uint32_t IDKey(std::string_view id)
{
    std::uint32_t key = 0;
    for (const char c : id)
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

struct IDIndexEntry {
    std::uint32_t key;
    std::uint16_t row;
};

// The rows by id, 2.3/2.4 ids and 2.2 ids apart, so that the lookups run for
// every frame of every file read search instead of scanning.
template <bool v22> constexpr auto MakeIDIndex()
{
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const FrameRow& row : kFrameTable)
            n += !(v22 ? row.v22 : row.id).empty();
        return n;
    }();
    std::array<IDIndexEntry, count> index{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kFrameTable.size(); ++i) {
        const std::string_view id = v22 ? kFrameTable[i].v22 : kFrameTable[i].id;
        if (!id.empty())
            index[n++] = {IDKey(id), static_cast<std::uint16_t>(i)};
    }
    std::sort(index.begin(), index.end(), [](const IDIndexEntry& a, const IDIndexEntry& b) { return a.key < b.key; });
    return index;
}
inline constexpr auto kLaterIDIndex = MakeIDIndex<false>();
inline constexpr auto kV22IDIndex = MakeIDIndex<true>();

// Indexes into the table; the table's size for an id without a row. (Compile-time
// checks go by index: under the sanitizers, addresses of rows are no
// constant expressions.)
inline constexpr std::size_t kNoRow = kFrameTable.size();

template <std::size_t N>
constexpr std::size_t SearchIndex(const std::array<IDIndexEntry, N>& index, std::string_view id)
{
    const std::uint32_t key = IDKey(id);
    const auto found = std::lower_bound(index.begin(), index.end(), key,
                                        [](const IDIndexEntry& e, std::uint32_t k) { return e.key < k; });
    return found != index.end() && found->key == key ? found->row : kNoRow;
}

constexpr std::size_t LaterRowIndex(std::string_view id)
{
    return id.size() == 4 ? SearchIndex(kLaterIDIndex, id) : kNoRow;
}

constexpr std::size_t V22RowIndex(std::string_view id)
{
    return id.size() == 3 ? SearchIndex(kV22IDIndex, id) : kNoRow;
}

// The row of a four-character id of ID3v2.3 and 2.4; nullptr for another.
constexpr const FrameRow* FindLaterRow(std::string_view id)
{
    const std::size_t i = LaterRowIndex(id);
    return i < kNoRow ? &kFrameTable[i] : nullptr;
}

// The row of a three-character id of ID3v2.2; nullptr for another.
constexpr const FrameRow* FindV22Row(std::string_view id)
{
    const std::size_t i = V22RowIndex(id);
    return i < kNoRow ? &kFrameTable[i] : nullptr;
}

// The row of a 2.3/2.4 id or of a 2.2 id, exact; nullptr for another.
constexpr const FrameRow* FindFrameRow(std::string_view id)
{
    return id.size() == 3 ? FindV22Row(id) : FindLaterRow(id);
}

// The four-character id that an ID3v2.2 frame takes in a 2.3 tag; empty
// for the 2.2 frames that 2.3 has no form for (CRM, the 2.2 LNK, unknown
// ids).
constexpr std::string_view V23FrameID(std::string_view v22Id)
{
    const FrameRow* row = FindV22Row(v22Id);
    return row ? row->id : std::string_view();
}

// The numbered rows, 1 to 76, stand first in the table in their order.
inline constexpr std::int32_t kLastNumber = 76;

constexpr const FrameRow* FindNumberedRow(std::int32_t number)
{
    return number >= 1 && number <= kLastNumber ? &kFrameTable[static_cast<std::size_t>(number) - 1] : nullptr;
}

// The text and link frames without a number (those new in ID3v2.4, the
// extensions of iTunes and others): GetFrameV2 and SetFrameV2 reach them by
// their own id, never by a number.
constexpr bool ReachedByOwnID(const FrameRow& row)
{
    return row.number == 0 && !row.id.empty() &&
           (row.kind == FrameKind::Text || row.kind == FrameKind::People || row.kind == FrameKind::Link);
}

// The automation layer's number of a frame id; a compile-time check that
// the catalogue has it.
consteval std::int32_t NumberOf(std::string_view id)
{
    const std::size_t i = LaterRowIndex(id);
    return i < kNoRow && kFrameTable[i].number > 0 ? kFrameTable[i].number : throw "no numbered frame of that id";
}

// Each id and each number at most once; numbers run 1 to 76 in order.
static_assert([] {
    for (std::size_t i = 0; i < kFrameTable.size(); ++i) {
        const FrameRow& row = kFrameTable[i];
        if (row.number != (static_cast<std::int32_t>(i) < kLastNumber ? static_cast<std::int32_t>(i) + 1 : 0))
            return false;
        if ((row.id.empty() && row.v22.empty()) || (!row.id.empty() && row.id.size() != 4) ||
            (!row.v22.empty() && row.v22.size() != 3))
            return false;
        if ((!row.id.empty() && LaterRowIndex(row.id) != i) || (!row.v22.empty() && V22RowIndex(row.v22) != i))
            return false;
        if (((row.versions & kV22) != 0) != !row.v22.empty())
            return false;
    }
    return std::adjacent_find(kLaterIDIndex.begin(), kLaterIDIndex.end(),
                              [](const IDIndexEntry& a, const IDIndexEntry& b) { return a.key == b.key; }) ==
               kLaterIDIndex.end() &&
           std::adjacent_find(kV22IDIndex.begin(), kV22IDIndex.end(), [](const IDIndexEntry& a, const IDIndexEntry& b) {
               return a.key == b.key;
           }) == kV22IDIndex.end();
}());

} // namespace kestrel::id3v2
