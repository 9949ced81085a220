/*
 * Splits the library's bar-separated genre list into a table and turns a genre frame's text into a
 * readable line.
 */
#include "GenreNames.h"

#include <kestrel/Genres.h>
#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

std::vector<std::string> GenreNames()
{
    const std::string list = ID3Tag().GenreList();
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = list.find('|', start);
        // For the last name bar is npos, and substr clips the oversized count to the end of the
        // list.
        names.push_back(list.substr(start, bar - start));
        if (bar == std::string::npos)
            return names;
        start = bar + 1;
    }
}

std::string GenreFrameText(const std::string& text)
{
    std::string shown;
    for (const Genre& genre : GenresOf(text))
        shown += (shown.empty() ? "" : " / ") + genre.name +
                 (genre.number < 0 ? "" : " (" + std::to_string(genre.number) + ")");
    return shown.empty() ? text : shown;
}

} // namespace kestrel::tool
