#include "GenreNames.h"

#include <kestrel/ID3Tag.h>

namespace kestrel::tool {

std::vector<std::string> GenreNames()
{
    const std::string list = ID3Tag().GenreList();
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = list.find('|', start);
        names.push_back(list.substr(start, bar - start));
        if (bar == std::string::npos)
            return names;
        start = bar + 1;
    }
}

} // namespace kestrel::tool
