// The frame catalogue against the tables it replaced (the rows below are
// theirs: numbers and titles of the automation layer, the 2.2 ids, the
// tool's titles and short titles, the ids reached by name, the versions
// that a conversion keeps) and against mutagen's frame lists.
#include <gtest/gtest.h>

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "legacy/FrameCatalogue.h"
#include "id3v2/FrameLayout.h"
#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel::test {
namespace {

using K = FrameKind;
using F = FrameField;

// One catalogue row as the tests expect it. None of the strings may be null: the checks
// dereference v22 and shortTitle to see whether they are empty, and string comparisons read the
// rest. A value that does not apply is written as "" or 0.
struct ExpectedRow {
    const char* id;
    // Empty for a frame without a 2.2 id; the lookups by 2.2 id are then skipped for the row.
    const char* v22;
    // 0 for a frame the automation layer does not number. The numbered rows run from 1 to 74; 75
    // and 76 belong to the two 2.2-only frames, which are checked apart from this table.
    std::int32_t number;
    FrameKind kind;
    const char* versions; // "234": the versions a conversion keeps it in
    const char* title;
    const char* shortTitle; // empty: the title
    bool reachedByName;     // GetFrameV2 and SetFrameV2 take its id as a name
};

// Each row is looked up by its id, so the order here does not matter to the tests, but the number
// of rows does: a frame added to the catalogue needs a row here too, or the size check fails. A
// frame replaced in 2.4 takes two rows with separate versions, as IPLS with "23" and TIPL with
// "4".
constexpr ExpectedRow kExpected[] = {
    {"AENC", "CRA", 1, K::AudioEncryption, "234", "Audio encryption", "", true},
    {"APIC", "PIC", 2, K::Picture, "234", "Attached picture", "", false},
    {"COMM", "COM", 3, K::Comment, "234", "Comments", "", false},
    {"COMR", "", 4, K::Commercial, "34", "Commercial frame", "", true},
    {"ENCR", "", 5, K::EncryptionMethod, "34", "Encryption method registration", "Encryption method", true},
    {"EQUA", "EQU", 6, K::BinaryTable, "23", "Equalization", "", true},
    {"ETCO", "ETC", 7, K::TimedTable, "234", "Event timing codes", "", true},
    {"GEOB", "GEO", 8, K::EncapsulatedObject, "234", "General encapsulated object", "Encapsulated object", true},
    {"GRID", "", 9, K::GroupIdentification, "34", "Group identification registration", "Group identification", true},
    {"IPLS", "IPL", 10, K::People, "23", "Involved people list", "", true},
    {"LINK", "", 11, K::LinkedInformation, "34", "Linked information", "", true},
    {"MCDI", "MCI", 12, K::BinaryTable, "234", "Music CD identifier", "", true},
    {"MLLT", "MLL", 13, K::BinaryTable, "234", "MPEG location lookup table", "MPEG location table", true},
    {"OWNE", "", 14, K::Ownership, "34", "Ownership frame", "", true},
    {"PRIV", "", 15, K::Private, "34", "Private frame", "", true},
    {"PCNT", "CNT", 16, K::PlayCounter, "234", "Play counter", "", true},
    {"POPM", "POP", 17, K::Popularimeter, "234", "Popularimeter", "", true},
    {"POSS", "", 18, K::TimedTable, "34", "Position synchronisation frame", "Position sync", true},
    {"RBUF", "BUF", 19, K::BinaryTable, "234", "Recommended buffer size", "Recommended buffer", true},
    {"RVAD", "RVA", 20, K::BinaryTable, "23", "Relative volume adjustment", "Volume adjustment", true},
    {"RVRB", "REV", 21, K::BinaryTable, "234", "Reverb", "", true},
    {"SYLT", "SLT", 22, K::SyncedLyrics, "234", "Synchronized lyric/text", "Synced lyrics", true},
    {"SYTC", "STC", 23, K::TimedTable, "234", "Synchronized tempo codes", "Synced tempo codes", true},
    {"TALB", "TAL", 24, K::Text, "234", "Album", "", true},
    {"TBPM", "TBP", 25, K::Text, "234", "BPM (beats per minute)", "", true},
    {"TCOM", "TCM", 26, K::Text, "234", "Composer", "", true},
    {"TCON", "TCO", 27, K::Text, "234", "Genre", "", true},
    {"TCOP", "TCR", 28, K::Text, "234", "Copyright message", "", true},
    {"TDAT", "TDA", 29, K::Text, "23", "Date", "", true},
    {"TDLY", "TDY", 30, K::Text, "234", "Playlist delay", "", true},
    {"TENC", "TEN", 31, K::Text, "234", "Encoded by", "", true},
    {"TEXT", "TXT", 32, K::Text, "234", "Lyricist/Text writer", "", true},
    {"TFLT", "TFT", 33, K::Text, "234", "File type", "", true},
    {"TIME", "TIM", 34, K::Text, "23", "Time", "", true},
    {"TIT1", "TT1", 35, K::Text, "234", "Content group description", "Content group", true},
    {"TIT2", "TT2", 36, K::Text, "234", "Title", "", true},
    {"TIT3", "TT3", 37, K::Text, "234", "Subtitle/Description refinement", "Subtitle", true},
    {"TKEY", "TKE", 38, K::Text, "234", "Initial key", "", true},
    {"TLAN", "TLA", 39, K::Text, "234", "Language", "", true},
    {"TLEN", "TLE", 40, K::Text, "234", "Length", "", true},
    {"TMED", "TMT", 41, K::Text, "234", "Media type", "", true},
    {"TOAL", "TOT", 42, K::Text, "234", "Original album/movie/show title", "Original album", true},
    {"TOFN", "TOF", 43, K::Text, "234", "Original filename", "", true},
    {"TOLY", "TOL", 44, K::Text, "234", "Original lyricist/text writer", "Original lyricist", true},
    {"TOPE", "TOA", 45, K::Text, "234", "Original artist/performer", "Original artist", true},
    {"TORY", "TOR", 46, K::Text, "23", "Original release year", "", true},
    {"TOWN", "", 47, K::Text, "34", "File owner/licensee", "", true},
    {"TPE1", "TP1", 48, K::Text, "234", "Artist", "", true},
    {"TPE2", "TP2", 49, K::Text, "234", "Band/orchestra/accompaniment", "Band", true},
    {"TPE3", "TP3", 50, K::Text, "234", "Conductor/performer refinement", "Conductor", true},
    {"TPE4", "TP4", 51, K::Text, "234", "Interpreted, remixed, modified by", "Remixed by", true},
    {"TPOS", "TPA", 52, K::Text, "234", "Part of a set", "", true},
    {"TPUB", "TPB", 53, K::Text, "234", "Publisher", "", true},
    {"TRCK", "TRK", 54, K::Text, "234", "Track number/Position in set", "Track", true},
    {"TRDA", "TRD", 55, K::Text, "23", "Recording dates", "", true},
    {"TRSN", "", 56, K::Text, "34", "Internet radio station name", "Radio station", true},
    {"TRSO", "", 57, K::Text, "34", "Internet radio station owner", "Radio station owner", true},
    {"TSIZ", "TSI", 58, K::Text, "23", "Size", "", true},
    {"TSRC", "TRC", 59, K::Text, "234", "ISRC (international standard recording code)", "ISRC", true},
    {"TSSE", "TSS", 60, K::Text, "234", "Software/Hardware and settings used for encoding", "Encoder settings", true},
    {"TXXX", "TXX", 61, K::UserText, "234", "User defined text information", "User text", true},
    {"TYER", "TYE", 62, K::Text, "23", "Year", "", true},
    {"UFID", "UFI", 63, K::UniqueFileIdentifier, "234", "Unique file identifier", "", true},
    {"USER", "", 64, K::TermsOfUse, "34", "Terms of use", "", true},
    {"USLT", "ULT", 65, K::Lyrics, "234", "Unsynchronized lyric/text transcription", "Lyrics", true},
    {"WCOM", "WCM", 66, K::Link, "234", "Commercial information", "", true},
    {"WCOP", "WCP", 67, K::Link, "234", "Copyright/Legal infromation", "Copyright URL", true},
    {"WOAF", "WAF", 68, K::Link, "234", "Official audio file webpage", "Audio file URL", true},
    {"WOAR", "WAR", 69, K::Link, "234", "Official artist/performer webpage", "Artist URL", true},
    {"WOAS", "WAS", 70, K::Link, "234", "Official audio source webpage", "Audio source URL", true},
    {"WORS", "", 71, K::Link, "34", "Official internet radio station homepage", "Radio station URL", true},
    {"WPAY", "", 72, K::Link, "34", "Payment", "", true},
    {"WPUB", "WPB", 73, K::Link, "234", "Official publisher webpage", "Publisher URL", true},
    {"WXXX", "WXX", 74, K::UserLink, "234", "User defined URL link", "User URL", true},
    {"ASPI", "", 0, K::BinaryTable, "4", "Audio seek point index", "Audio seek points", false},
    {"EQU2", "", 0, K::Equalisation, "4", "Equalisation (2)", "Equalisation", false},
    {"RVA2", "", 0, K::VolumeAdjustment, "4", "Relative volume adjustment (2)", "Volume adjustment", false},
    {"SEEK", "", 0, K::BinaryTable, "4", "Seek frame", "", false},
    {"SIGN", "", 0, K::Signature, "4", "Signature frame", "", false},
    {"TDEN", "", 0, K::Text, "4", "Encoding time", "", true},
    {"TDOR", "", 0, K::Text, "4", "Original release time", "", true},
    {"TDRC", "", 0, K::Text, "4", "Recording time", "", true},
    {"TDRL", "", 0, K::Text, "4", "Release time", "", true},
    {"TDTG", "", 0, K::Text, "4", "Tagging time", "", true},
    {"TIPL", "", 0, K::People, "4", "Involved people list", "", true},
    {"TMCL", "", 0, K::People, "4", "Musician credits list", "", true},
    {"TMOO", "", 0, K::Text, "4", "Mood", "", true},
    {"TPRO", "", 0, K::Text, "4", "Produced notice", "", true},
    {"TSOA", "TSA", 0, K::Text, "234", "Album sort order", "", true},
    {"TSOP", "TSP", 0, K::Text, "234", "Performer sort order", "", true},
    {"TSOT", "TST", 0, K::Text, "234", "Title sort order", "", true},
    {"TSST", "", 0, K::Text, "4", "Set subtitle", "", true},
    {"CHAP", "", 0, K::Chapter, "34", "Chapter", "", false},
    {"CTOC", "", 0, K::TableOfContents, "34", "Table of contents", "", false},
    {"TCMP", "TCP", 0, K::Text, "234", "Compilation", "", true},
    {"TSO2", "TS2", 0, K::Text, "234", "Album artist sort order", "Album artist sort", true},
    {"TSOC", "TSC", 0, K::Text, "234", "Composer sort order", "", true},
    {"GRP1", "GP1", 0, K::Text, "234", "Grouping", "", true},
    {"MVNM", "MVN", 0, K::Text, "234", "Movement name", "", true},
    {"MVIN", "MVI", 0, K::Text, "234", "Movement number", "", true},
    {"PCST", "PCS", 0, K::Other, "234", "Podcast", "", false},
    {"TCAT", "", 0, K::Text, "34", "Podcast category", "", true},
    {"TDES", "", 0, K::Text, "34", "Podcast description", "", true},
    {"TGID", "", 0, K::Text, "34", "Podcast identifier", "", true},
    {"TKWD", "", 0, K::Text, "34", "Podcast keywords", "", true},
    {"WFED", "", 0, K::Link, "34", "Podcast feed", "", true},
    {"RGAD", "", 0, K::Other, "34", "Replay gain adjustment", "", false},
    {"XRVA", "", 0, K::VolumeAdjustment, "34", "Relative volume adjustment (2)", "Volume adjustment", false},
    {"NCON", "", 0, K::Other, "34", "MusicMatch data", "", false},
    {"XDOR", "", 0, K::Other, "34", "Original release time", "", false},
};

// Takes the version as a character, not a number: '2' is searched for in the string, so "34" gives
// false for '2' and true for '3'.
bool HasVersion(const ExpectedRow& row, char version)
{
    return std::string(row.versions).find(version) != std::string::npos;
}

// Works in two directions. Each expected row must be found with the same values, and then the size
// and the distinct ids of the catalogue must match, which leaves no room for an extra or doubled
// row.
TEST(Catalogue, HoldsTheRowsOfTheTablesItReplaced)
{
    for (const ExpectedRow& e : kExpected) {
        // Puts the frame id into the message of a failed check, which would otherwise show only
        // the values that differ.
        SCOPED_TRACE(e.id);
        const std::optional<CatalogueRow> row = Catalogue::Find(e.id);
        // Has to be an ASSERT, since the lines below dereference the optional. It leaves the whole
        // test, so rows after a missing one are not checked in that run.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->ID(), e.id);
        EXPECT_EQ(row->V22ID(), e.v22);
        EXPECT_EQ(row->Number(), e.number);
        EXPECT_EQ(row->Kind(), e.kind);
        // The characters serve both sides: HasVersion searches for them as they are, and '3' - '0'
        // gives the 3 that InVersion takes.
        for (const char version : {'2', '3', '4'})
            EXPECT_EQ(row->InVersion(version - '0'), HasVersion(e, version)) << version;
        EXPECT_EQ(row->Title(), e.title);
        // The first character decides: AENC has an empty short title and must answer with "Audio
        // encryption", while GEOB must answer with its own "Encapsulated object".
        EXPECT_EQ(row->ShortTitle(), *e.shortTitle ? e.shortTitle : e.title);
        EXPECT_EQ(row->ReachedByName(), e.reachedByName);
        // Without this guard a row such as TDRC would look up the empty id, which the catalogue
        // must not find.
        if (*e.v22) {
            // Compares whole rows, so the 2.2 id has to lead to the same entry as the later id,
            // not just to one with the same title.
            EXPECT_EQ(Catalogue::Find(e.v22), row);
            EXPECT_EQ(Catalogue::Find(std::string(e.v22) + " "), row); // padded into a 2.3 tag
            EXPECT_EQ(Catalogue::LaterID(e.v22), e.id);
            EXPECT_EQ(row->IDIn(2), e.v22);
        }
        // 0 is shared by many rows and is no key, so only positive numbers are looked up.
        if (e.number > 0) {
            EXPECT_EQ(Catalogue::FindNumber(e.number), row);
        }
    }
    // The 2.2 meta frames, and nothing beyond the rows above.
    for (const auto& [v22, number] : {std::pair{"CRM", 75}, std::pair{"CDM", 76}}) {
        // These two are found by their 2.2 id because they have no later one. That keeps them out
        // of kExpected, whose rows are looked up by the later id.
        const std::optional<CatalogueRow> row = Catalogue::Find(v22);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Number(), number);
        EXPECT_EQ(row->ID(), "");
        EXPECT_TRUE(row->InVersion(2));
        EXPECT_FALSE(row->InVersion(3) || row->InVersion(4));
        // An empty answer here means that the frame is known but has no form after 2.2.
        EXPECT_EQ(Catalogue::LaterID(v22), "");
    }
    // The 2 stands for CRM and CDM, checked just above. With 110 expected rows the catalogue must
    // hold 112.
    EXPECT_EQ(Catalogue::Rows().size(), std::size(kExpected) + 2);
    // Both ids go into the key because the later id alone is not unique: CRM and CDM both have an
    // empty one and become "/CRM" and "/CDM". A row entered twice would make the set smaller than
    // the catalogue.
    std::set<std::string> ids;
    for (const CatalogueRow& row : Catalogue::Rows())
        ids.insert(std::string(row.ID()) + "/" + std::string(row.V22ID()));
    EXPECT_EQ(ids.size(), Catalogue::Rows().size());
}

// Lookup is case-sensitive and accepts no prefix and no surplus character. The one padding allowed
// is a single fourth character after a 2.2 id: "TT2 " is found, while "TT2  " with two spaces and
// "TIT2 " are not.
TEST(Catalogue, LooksUpExactIdsOnly)
{
    for (const char* id : {"", "tit2", "TIT", "TIT2 ", "TIT22", "XYZ", "    ", "SIZE", "MOOD", "LNK", "TT2  "})
        EXPECT_FALSE(Catalogue::Find(id)) << '"' << id << '"';
    // 77 is the first number past the last row, 76. 0 must find nothing although many rows carry
    // it, or a caller would get an arbitrary unnumbered frame.
    for (const std::int32_t number : {-1, 0, 77, 100, 106})
        EXPECT_FALSE(Catalogue::FindNumber(number)) << number;
    // Ids outside the catalogue keep their own; 2.2 ids without a later form have none.
    EXPECT_EQ(Catalogue::LaterID("TIT2"), "TIT2");
    // An unknown id of four characters comes back unchanged, whereas an unknown one of three
    // characters, such as XYZ below, gives an empty id.
    EXPECT_EQ(Catalogue::LaterID("ABCD"), "ABCD");
    EXPECT_EQ(Catalogue::LaterID("TT2"), "TIT2");
    // The length is passed explicitly because a view made from the literal alone would end at the
    // zero byte and test plain "TT2" again. A 2.2 id padded with a zero byte must convert like the
    // bare one.
    EXPECT_EQ(Catalogue::LaterID(std::string_view("TT2\0", 4)), "TIT2");
    EXPECT_EQ(Catalogue::LaterID("LNK"), "");
    EXPECT_EQ(Catalogue::LaterID("XYZ"), "");
    // For an id outside the catalogue the kind comes from its first letter: T gives text, W a
    // link, the others tried here Other. A catalogue row goes before that rule, which is why TXX
    // below is UserText and not Text.
    EXPECT_EQ(Catalogue::KindOf("TZZZ"), FrameKind::Text);
    EXPECT_EQ(Catalogue::KindOf("WZZZ"), FrameKind::Link);
    EXPECT_EQ(Catalogue::KindOf("ZZZZ"), FrameKind::Other);
    EXPECT_EQ(Catalogue::KindOf("TXX"), FrameKind::UserText);
    EXPECT_EQ(Catalogue::KindOf("PIC"), FrameKind::Picture);
}

// The automation layer's numbers and titles are the catalogue's.
TEST(Catalogue, IsWhatFrameInfoGives)
{
    // Walks the catalogue itself rather than kExpected, so a numbered row added later is compared
    // with the automation layer without a change here.
    for (const CatalogueRow& row : Catalogue::Rows()) {
        const std::int32_t number = row.Number();
        // Rows without a number cannot be asked for through FrameInfo.
        if (number == 0)
            continue;
        SCOPED_TRACE(number);
        // The second argument picks the answer: 2 gives the title, 1 the frame id.
        EXPECT_EQ(modConst::FrameInfo(number, 2).text(), row.Title());
        // Frames 75 and 76 have no later id, and FrameInfo must then give four spaces, not an
        // empty string.
        EXPECT_EQ(modConst::FrameInfo(number, 1).text(), row.ID().empty() ? "    " : row.ID());
        // The lookups by name need a name, so the two 2.2-only frames stop here.
        if (!row.ID().empty()) {
            EXPECT_EQ(modConst::FrameKindFromName(std::string(row.ID())), number);
            EXPECT_EQ(modConst::FrameNameOfKind(number), row.ID());
            // The two name lookups differ for frames not reached by name: APIC gives 2 from
            // FrameKindFromName but 0 from FrameIDFromName. COMM behaves the same way with its 3.
            EXPECT_EQ(modConst::FrameIDFromName(std::string(row.ID())), row.ReachedByName() ? number : 0);
        }
    }
    // The first three are in the catalogue but have no number. TT2 belongs to a numbered row, yet
    // a 2.2 id is not accepted as a name here, so it gives 0 instead of 36.
    for (const char* id : {"TDRC", "GRP1", "CHAP", "TT2"})
        EXPECT_EQ(modConst::FrameKindFromName(id), 0) << id;
}

// The fields of each kind in body order, as the codec's layouts had them.
TEST(Catalogue, GivesTheFieldsOfEachKind)
{
    // The vectors are compared element by element, so the order counts as much as the content. An
    // empty list, as for PCST, means that the row exists but its body has no described fields.
    const std::pair<const char*, std::vector<FrameField>> cases[] = {
        {"TIT2", {F::Encoding, F::TextList}},
        {"TXXX", {F::Encoding, F::Description, F::TextList}},
        {"WOAR", {F::Url}},
        {"WXXX", {F::Encoding, F::Description, F::Url}},
        {"COMM", {F::Encoding, F::Language, F::Description, F::Text}},
        {"USLT", {F::Encoding, F::Language, F::Description, F::Text}},
        {"APIC", {F::Encoding, F::MimeType, F::PictureType, F::Description, F::Data}},
        {"IPLS", {F::Encoding, F::TextList}},
        {"TIPL", {F::Encoding, F::TextList}},
        {"UFID", {F::Owner, F::Data}},
        {"PRIV", {F::Owner, F::Data}},
        {"PCNT", {F::Counter}},
        {"POPM", {F::Owner, F::Rating, F::OptionalCounter}},
        {"GRP1", {F::Encoding, F::TextList}},
        {"MVIN", {F::Encoding, F::TextList}},
        {"GEOB", {F::Encoding, F::MimeType, F::FileName, F::Description, F::Data}},
        {"CHAP", {F::ElementID, F::ChapterTimes, F::EmbeddedFrames}},
        {"PCST", {}},
    };
    for (const auto& [id, fields] : cases) {
        SCOPED_TRACE(id);
        const std::optional<CatalogueRow> row = Catalogue::Find(id);
        ASSERT_TRUE(row);
        // Copied into a vector so that the row's range can be compared with the expected list in
        // one check.
        EXPECT_EQ(std::vector<FrameField>(row->Fields().begin(), row->Fields().end()), fields);
        const id3v2::FrameLayout* layout = id3v2::LayoutFor(id);
        // The two sides must agree: a layout exists exactly when the kind has fields. PCST must
        // give null here, and a null for TIT2 would fail.
        ASSERT_EQ(layout != nullptr, !fields.empty());
        // Null is a valid result for PCST, so the layout is read only when there is one.
        if (layout) {
            EXPECT_EQ(std::vector<FrameField>(layout->fields().begin(), layout->fields().end()), fields);
        }
    }
    // PIC has a layout of its own because its body differs from APIC's: it names the image by a
    // format field where APIC has a MIME type.
    const id3v2::FrameLayout* picture22 = id3v2::LayoutFor("PIC");
    ASSERT_TRUE(picture22);
    EXPECT_TRUE(picture22->has(F::ImageFormat));
    EXPECT_FALSE(picture22->has(F::MimeType));
    // Ids outside the catalogue by their first letter.
    EXPECT_TRUE(id3v2::LayoutFor("TZZZ"));
    EXPECT_TRUE(id3v2::LayoutFor("WZZZ"));
    EXPECT_FALSE(id3v2::LayoutFor("ZZZZ"));
    // The first-letter rule must not catch 2.2 ids: TT2 starts with T but gets no layout, unlike
    // TZZZ.
    EXPECT_FALSE(id3v2::LayoutFor("TT2"));
}

// IDIn gives the frame's own id where the version has it, a counterpart where one replaces it, and
// an empty id where there is none.
TEST(Catalogue, GivesTheFormOfAFrameInEachVersion)
{
    // The mapping is not reversible. TYER, TDAT and TIME all become TDRC, but TDRC goes back to
    // TYER alone, and TMCL becomes IPLS, which goes on to TIPL. Nor are steps chained: TDRC gives
    // TYER in 2.3 but nothing in 2.2, although TYER has the 2.2 id TYE. An unknown major version
    // such as 5 gives an empty id even for TIT2.
    const std::tuple<const char*, std::int32_t, const char*> cases[] = {
        {"TYER", 4, "TDRC"}, {"TDAT", 4, "TDRC"}, {"TIME", 4, "TDRC"}, {"TORY", 4, "TDOR"}, {"IPLS", 4, "TIPL"},
        {"TDRC", 3, "TYER"}, {"TDOR", 3, "TORY"}, {"TIPL", 3, "IPLS"}, {"TMCL", 3, "IPLS"}, {"TSOP", 3, "TSOP"},
        {"TSOP", 2, "TSP"},  {"EQU2", 3, ""},     {"EQUA", 4, ""},     {"TSIZ", 4, ""},     {"TIT2", 4, "TIT2"},
        {"TDRC", 2, ""},     {"PRIV", 2, ""},     {"TIT2", 5, ""},
    };
    // The result of Find is used unchecked, so an id added to the cases must be in the catalogue.
    for (const auto& [id, major, form] : cases)
        EXPECT_EQ(Catalogue::Find(id)->IDIn(major), form) << id << " in 2." << major;
}

// Every frame id mutagen knows is in the catalogue, with the version it has
// there, and the 2.2 ids go where mutagen takes them (but LNK, whose
// links name 3-character ids that a LINK frame cannot hold).
TEST(Catalogue, KnowsEveryFrameOfMutagen)
{
    // Asks the installed mutagen at run time, so its lists are not copied here. Its 2.2 frame
    // classes derive from the later ones, so the name of the base class of TT2 is the later id,
    // TIT2.
    const CommandResult r = RunPython("import json, mutagen.id3 as m\n"
                                      "print(json.dumps({'later': sorted(m.Frames),\n"
                                      "  'v22': {k: v.__base__.__name__ for k, v in m.Frames_2_2.items()}}))\n");
    ASSERT_EQ(r.status, 0);
    const nlohmann::json lists = nlohmann::json::parse(r.output);
    // A lower bound, so that an empty or cut-off list cannot pass by giving the loop nothing to
    // check.
    ASSERT_GT(lists["later"].size(), 100u);
    for (const nlohmann::json& later : lists["later"]) {
        const std::string id = later;
        const std::optional<CatalogueRow> row = Catalogue::Find(id);
        ASSERT_TRUE(row) << id;
        // One of the two versions is enough, since frames such as TYER and TDRC exist in only one
        // of them.
        EXPECT_TRUE(row->InVersion(3) || row->InVersion(4)) << id;
    }
    ASSERT_GT(lists["v22"].size(), 60u);
    for (const auto& [v22, later] : lists["v22"].items()) {
        SCOPED_TRACE(v22);
        if (v22 == "LNK") {
            EXPECT_FALSE(Catalogue::Find(v22));
            continue;
        }
        const std::optional<CatalogueRow> row = Catalogue::Find(v22);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->InVersion(2));
        // A base class of plain Frame means that mutagen knows no later form either; the catalogue
        // shows that as an empty id.
        EXPECT_EQ(std::string(row->ID()), later == "Frame" ? "" : later.get<std::string>());
    }
}

// The identity keys of the frames of a tag mutagen wrote are mutagen's hash
// keys; PRIV goes by its owner alone.
TEST(Catalogue, KeysFramesAsMutagenDoes)
{
    // Both sides read the same file: mutagen writes the tag and lists its keys, then ID3Tag reads
    // it and IdentityKey builds its own. The frames are chosen so that the keys draw on different
    // parts: a bare id, a description, a language, an owner or an email address.
    const TempDir dir;
    const std::string path = dir.file("keys.mp3");
    WriteFile(path, UntaggedMp3());
    MutagenWriteTag(path,
                    "TIT2(encoding=3, text=['Song']), TXXX(encoding=3, desc='mood', text=['calm']), "
                    "WXXX(encoding=0, desc='shop', url='http://a.example/'), "
                    "COMM(encoding=3, lang='deu', desc='note', text=['x']), "
                    "USLT(encoding=3, lang='eng', desc='', text=['la']), "
                    "APIC(encoding=0, mime='image/png', type=3, desc='front', data=b'png'), "
                    "UFID(owner='http://musicbrainz.org', data=b'id'), PRIV(owner='owner.example', data=b'1'), "
                    "POPM(email='me@example.org', rating=128), GEOB(encoding=0, mime='a/b', filename='f', "
                    "desc='d', data=b'x')",
                    3);
    const CommandResult r = RunPython("import json, sys, mutagen.id3 as m\n"
                                      "print(json.dumps(sorted(f.HashKey for f in m.ID3(sys.argv[1]).values())))\n",
                                      {path});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> expected = nlohmann::json::parse(r.output);
    for (std::string& key : expected) {
        // The whole key is replaced because mutagen's holds more than the owner. One fixed text is
        // enough while the tag has a single PRIV frame; a second with another owner would need its
        // own.
        if (key.starts_with("PRIV:"))
            key = "PRIV:owner.example";
    }
    // Sorted again after the replacement, since a changed key may belong elsewhere in the order.
    // The keys from the tag are sorted the same way, so the order of frames in the file plays no
    // part.
    std::sort(expected.begin(), expected.end());
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    std::vector<std::string> keys;
    for (const auto& frame : *tag.FramesV2())
        keys.push_back(Catalogue::IdentityKey(*frame));
    std::sort(keys.begin(), keys.end());
    // Vectors rather than sets are compared, so a frame that is missing, surplus or given twice
    // shows up as well.
    EXPECT_EQ(keys, expected);
}

// In 2.3 a date is split over two frames, year and then day with month: "2026-05-01" gives "2026"
// and "0105", and a time after the date is dropped. In 2.4 the date stays whole in the first text
// and the second is empty.
TEST(Catalogue, PutsADateIntoTheFramesOfEachVersion)
{
    const std::tuple<const char*, std::int32_t, const char*, const char*> cases[] = {
        {"2026", 3, "2026", ""}, {"2026-05-01", 3, "2026", "0105"},   {"2026-05-01T10:00", 3, "2026", "0105"},
        {"2026", 4, "2026", ""}, {"2026-05-01", 4, "2026-05-01", ""}, {"", 3, "", ""},
        {"", 4, "", ""},
    };
    for (const auto& [date, major, year, day] : cases) {
        SCOPED_TRACE(std::string(date) + " in 2." + std::to_string(major));
        const auto frames = Catalogue::DateFrames(date, major);
        // Both entries are present in this order in every case, even for an empty date. The first
        // is called TYER for 2.4 as well; turning that id into TDRC is what IDIn does.
        EXPECT_EQ(frames[0].id, "TYER");
        EXPECT_EQ(frames[0].text, year);
        EXPECT_EQ(frames[1].id, "TDAT");
        EXPECT_EQ(frames[1].text, day);
    }
    // The way back: "0105" is day 01 and month 05, so the month is put before the day in the
    // result.
    EXPECT_EQ(Catalogue::DateOf("2026", "0105"), "2026-05-01");
    EXPECT_EQ(Catalogue::DateOf("2026", ""), "2026");
    // A first text that already holds a full date passes through unchanged when there is no day
    // text.
    EXPECT_EQ(Catalogue::DateOf("2026-05-01", ""), "2026-05-01");
    // A year that does not have four digits is not joined with the day; it comes back as it was
    // and "0105" is left out.
    EXPECT_EQ(Catalogue::DateOf("26", "0105"), "26");
}

} // namespace
} // namespace kestrel::test
