#include "SafeName.h"

#include <cstring>

namespace kestrel::tool {

namespace {

constexpr const char* kRejected = "\\:*?\"<>|/";

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string SafeName(const std::string& text, std::size_t limit)
{
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        // U+0080..U+009F: C2 80..C2 9F, the C1 controls that Latin-1 text
        // misread from another code page brings.
        if (u == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            name += '_';
            ++i;
        } else if (u < 0x20 || u == 0x7F || std::strchr(kRejected, text[i]) != nullptr) {
            name += '_';
        } else {
            name += text[i];
        }
    }
    const std::size_t first = name.find_first_not_of(" .");
    if (first == std::string::npos)
        return "_";
    name.erase(0, first);
    if (name.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && IsContinuation(static_cast<unsigned char>(name[cut])))
            --cut;
        name.resize(cut);
    }
    name.erase(name.find_last_not_of(" .") + 1);
    return name.empty() ? "_" : name;
}

} // namespace kestrel::tool
