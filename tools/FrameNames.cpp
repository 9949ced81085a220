/*
 * Holds a fixed table of ID3v2 frame names with their titles and answers questions about a name.
 * FrameNames lends out the whole table and FindFrameName searches it, while WholeValueFrame goes
 * by the letters of the name alone and never looks in the table. The table lives as long as the
 * program, so the spans and pointers handed out stay valid. Its order is visible outside:
 * NamedFrames in FileTags.cpp lists a tag's values in it.
 */
#include "FrameNames.h"

#include <array>

namespace kestrel::tool {

namespace {

// The library's frame catalogue, in its order, as far as frames are
// addressed by name; titles as the library gives them.
constexpr std::array<FrameName, 72> kFrameNames = {{
    {"AENC", "Audio encryption"},
    {"COMR", "Commercial frame"},
    {"ENCR", "Encryption method registration"},
    {"EQUA", "Equalization"},
    {"ETCO", "Event timing codes"},
    {"GEOB", "General encapsulated object"},
    {"GRID", "Group identification registration"},
    {"IPLS", "Involved people list"},
    {"LINK", "Linked information"},
    {"MCDI", "Music CD identifier"},
    {"MLLT", "MPEG location lookup table"},
    {"OWNE", "Ownership frame"},
    {"PRIV", "Private frame"},
    {"PCNT", "Play counter"},
    {"POPM", "Popularimeter"},
    {"POSS", "Position synchronisation frame"},
    {"RBUF", "Recommended buffer size"},
    {"RVAD", "Relative volume adjustment"},
    {"RVRB", "Reverb"},
    {"SYLT", "Synchronized lyric/text"},
    {"SYTC", "Synchronized tempo codes"},
    {"TALB", "Album"},
    {"TBPM", "BPM (beats per minute)"},
    {"TCOM", "Composer"},
    {"TCON", "Genre"},
    {"TCOP", "Copyright message"},
    {"TDAT", "Date"},
    {"TDLY", "Playlist delay"},
    {"TENC", "Encoded by"},
    {"TEXT", "Lyricist/Text writer"},
    {"TFLT", "File type"},
    {"TIME", "Time"},
    {"TIT1", "Content group description"},
    {"TIT2", "Title"},
    {"TIT3", "Subtitle/Description refinement"},
    {"TKEY", "Initial key"},
    {"TLAN", "Language"},
    {"TLEN", "Length"},
    {"TMED", "Media type"},
    {"TOAL", "Original album/movie/show title"},
    {"TOFN", "Original filename"},
    {"TOLY", "Original lyricist/text writer"},
    {"TOPE", "Original artist/performer"},
    {"TORY", "Original release year"},
    {"TOWN", "File owner/licensee"},
    {"TPE1", "Artist"},
    {"TPE2", "Band/orchestra/accompaniment"},
    {"TPE3", "Conductor/performer refinement"},
    {"TPE4", "Interpreted, remixed, modified by"},
    {"TPOS", "Part of a set"},
    {"TPUB", "Publisher"},
    {"TRCK", "Track number/Position in set"},
    {"TRDA", "Recording dates"},
    {"TRSN", "Internet radio station name"},
    {"TRSO", "Internet radio station owner"},
    {"TSIZ", "Size"},
    {"TSRC", "ISRC (international standard recording code)"},
    {"TSSE", "Software/Hardware and settings used for encoding"},
    {"TXXX", "User defined text information"},
    {"TYER", "Year"},
    {"UFID", "Unique file identifier"},
    {"USER", "Terms of use"},
    {"USLT", "Unsynchronized lyric/text transcription"},
    {"WCOM", "Commercial information"},
    {"WCOP", "Copyright/Legal infromation"},
    {"WOAF", "Official audio file webpage"},
    {"WOAR", "Official artist/performer webpage"},
    {"WOAS", "Official audio source webpage"},
    {"WORS", "Official internet radio station homepage"},
    {"WPAY", "Payment"},
    {"WPUB", "Official publisher webpage"},
    {"WXXX", "User defined URL link"},
}};

} // namespace

std::span<const FrameName> FrameNames()
{
    // The span refers to the table itself and copies nothing, so a caller can ask for it in a loop
    // at no cost.
    return kFrameNames;
}

// Goes by the first letter: TIT2 and WCOM pass, UFID and PRIV do not. A made-up name such as TZZZ
// passes too, so a caller that needs a known frame has to ask FindFrameName as well. An empty name
// gives false, because name[0] is then the terminating null character.
bool WholeValueFrame(const std::string& name)
{
    // Has to come before the test of the first letter, which TXXX would pass.
    if (name == "TXXX")
        return false;
    return name[0] == 'T' || name[0] == 'W' || name == "USLT" || name == "PCNT";
}

const FrameName* FindFrameName(const std::string& name)
{
    for (const FrameName& entry : kFrameNames) {
        // Compares the texts, since one side is a std::string; between two const char* this would
        // compare addresses.
        if (name == entry.name)
            return &entry;
    }
    // Lower case ends here ("tit2"), and so do APIC, COMM and the names that only ID3v2.4 has,
    // such as TDRC.
    return nullptr;
}

} // namespace kestrel::tool
