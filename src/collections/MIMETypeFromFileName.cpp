/*
 * Builds a fallback MIME type from the end of a name alone, without looking for a dot or at any
 * file content.
 */
#include "collections/PictureFiles.h"

#include <algorithm>
#include <cctype>

namespace kestrel::detail {

std::string MIMETypeFromFileName(const std::string& name)
{
    // Three characters, not bytes: step back over UTF-8 continuation bytes.
    std::size_t start = name.size();
    // A shorter name is taken whole: "a" gives "image/a", and an empty name gives just "image/".
    for (int characters = 0; characters < 3 && start > 0; ++characters) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
            --start;
    }
    std::string tail = name.substr(start);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "image/" + tail;
}

} // namespace kestrel::detail
