/*
 * Translates three-letter ID3v2.2 frame ids to their four-letter 2.3 forms by binary search in a
 * constant table. V23FormOfID brings an id to its bare form and hands it to V23FrameID when three
 * letters remain.
 */
#include "id3v2/V22FrameIDs.h"

#include "id3v2/FrameHeader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrel::id3v2 {

namespace {

// Sorted by the 2.2 id. GP1, MVI, MVN, PCS, TCP and the sort orders TS2,
// TSA, TSC, TSP, TST are iTunes' own ids, which it writes into 2.2 tags.
constexpr std::array<std::pair<std::string_view, std::string_view>, 71> kV22ToV23 = {{
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"EQU", "EQUA"}, {"ETC", "ETCO"},
    {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"MVI", "MVIN"},
    {"MVN", "MVNM"}, {"PCS", "PCST"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"},
    {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"},
    {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"}, {"TFT", "TFLT"},
    {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"},
    {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"},
    {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"},
    {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"},
    {"TSS", "TSSE"}, {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"},
    {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"},
    {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
}};

// The binary search relies on this order, so a new row goes in at its sorted place and the array
// size grows with it. A size set too large fails here as well: the unfilled rows at the end are
// empty strings, which sort before "WXX".
static_assert(std::is_sorted(kV22ToV23.begin(), kV22ToV23.end()));

} // namespace

std::string_view V23FrameID(std::string_view v22Id)
{
    // Finds the first row not below the id, which may belong to another id: "CRM" lands on "EQU".
    // Hence the equality test, after the test for the end. The view returned points at a string
    // literal and stays valid for the whole run.
    const auto row = std::lower_bound(kV22ToV23.begin(), kV22ToV23.end(), v22Id,
                                      [](const auto& entry, std::string_view id) { return entry.first < id; });
    return row != kV22ToV23.end() && row->first == v22Id ? row->second : std::string_view();
}

std::string V23FormOfID(const std::string& id)
{
    const std::string trimmed = TrimmedFrameID(id);
    // The length is tested after trimming, so "TT2 " becomes "TIT2", while "TALB" comes back as it
    // was passed in.
    return trimmed.size() == 3 ? std::string(V23FrameID(trimmed)) : id;
}

} // namespace kestrel::id3v2
