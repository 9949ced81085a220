#include "SafeName.h"

#include <cctype>
#include <cstring>

namespace kestrel::tool {

namespace {

constexpr const char* kRejected = "\\:*?\"<>|/";

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The device names that Windows refuses as a name, with any extension:
// CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, of any case.
bool IsDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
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
    if (IsDeviceName(name))
        name = "_" + name;
    return name.empty() ? "_" : name;
}

} // namespace kestrel::tool
