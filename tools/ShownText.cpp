/*
 * Escapes text for the terminal and decodes UTF-8 for that. Shown copies printable ASCII, doubling
 * backslashes, writes other ASCII as escapes, and passes bytes from 0x80 up to Utf8SequenceAt.
 * IsUtf8 steps through text with the same decoder and stops at the first 0 it returns.
 */
#include "ShownText.h"

#include <cstdint>
#include <cstring>

namespace kestrel::tool {

namespace {

// The control characters that have a C escape, and its letters, as ls -b writes them.
constexpr const char* kEscaped = "\a\b\f\n\r\t\v";
// In the order of kEscaped: an index there picks the letter here.
constexpr const char* kEscapeLetters = "abfnrtv";

// Three digits of two, three and three bits: 0x1B becomes \033.
void Octal(std::string& out, unsigned char c)
{
    out += '\\';
    out += char('0' + (c >> 6));
    out += char('0' + ((c >> 3) & 7));
    out += char('0' + (c & 7));
}

} // namespace

// `i` must lie inside the string. `cp` can be overwritten even when the result is 0, so test the
// result first.
std::size_t Utf8SequenceAt(const std::string& s, std::size_t i, std::uint32_t& cp)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : Utf8SequenceAt(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Shown(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\')
                out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            const char* escape = std::strchr(kEscaped, c);
            // strchr also finds the terminating null, so without the first test a null byte would
            // index past the letters instead of becoming \000.
            if (c != 0 && escape != nullptr) {
                out += '\\';
                out += kEscapeLetters[escape - kEscaped];
            } else {
                Octal(out, c);
            }
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t n = Utf8SequenceAt(text, i, cp);
        if (n == 0 || (cp >= 0x80 && cp < 0xA0)) {
            // A stray byte, or a C1 control such as CSI, which some terminals obey.
            const std::size_t bytes = n == 0 ? 1 : n;
            // Every byte of the sequence is escaped: U+009B, bytes C2 9B, shows as \302\233.
            for (std::size_t k = 0; k < bytes; ++k)
                Octal(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    return out;
}

std::string Quoted(const std::string& text)
{
    return '"' + Shown(text) + '"';
}

} // namespace kestrel::tool
