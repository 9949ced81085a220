#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup utilities
/// @{

/// One genre that a genre frame (TCON) names.
struct Genre {
    std::string name;         ///< "Rock", "Remix", "Cover", or a text of the frame ("Eurodisco")
    std::int32_t number = -1; ///< the ID3v1 genre number that named it; -1 for a text, RX or CR
};

/// The genres of a TCON text (as GetFrameV2 gives it), read as the ID3v2
/// formats write them. ID3v2.2 and 2.3: references to the ID3v1 genre table
/// in parentheses, "(17)" Rock, several in a row ("(51)(39)"), "(RX)" Remix
/// and "(CR)" Cover, then a refinement ("(4)Eurodisco": Disco, Eurodisco; one
/// that repeats the name of a reference is left out, so "(9)Metal" is
/// Metal); a text that starts with "(" is written "((" and read with one.
/// ID3v2.4: several strings separated by NUL, each a name, a number of the
/// table ("17"), RX or CR, and as taggers write them the 2.3 forms too. A
/// number that the table lacks, or a "(" not closed, is a text as it
/// stands. Empty strings give no genre.
KESTREL_API std::vector<Genre> GenresOf(std::string_view FrameText);

/// Their names alone, in order.
KESTREL_API std::vector<std::string> GenreNamesOf(std::string_view FrameText);

/// @}

} // namespace kestrel
