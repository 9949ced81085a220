/*
 * Turns UTF-8 test text into bytes of another code page and wraps them in frame bodies whose
 * encoding byte says ISO-8859-1. EncodeIn does the conversion, and the two Mislabelled builders
 * join its results with Concat. Phrases works apart from them and grows a word list into
 * repeatable test phrases.
 */
#include "support/CodePageText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace kestrel::test {

Bytes EncodeIn(const std::string& utf8, const char* iconvName)
{
    iconv_t c = iconv_open(iconvName, "UTF-8");
    if (c == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no " << iconvName;
        return {};
    }
    // Twice the input plus eight bytes leaves room for double-byte code pages; output that outgrew
    // it would make iconv fail like an unmappable character does.
    std::string out(utf8.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t r = iconv(c, &in, &inLeft, &to, &toLeft);
    iconv_close(c);
    if (r == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << iconvName << " cannot hold \"" << utf8 << "\"";
        return {};
    }
    return Bytes(out.data(), to);
}

Bytes MislabelledUserText(const std::string& description, const std::string& text, const char* iconvName)
{
    return Concat({{0}, EncodeIn(description, iconvName), {0}, EncodeIn(text, iconvName)});
}

Bytes MislabelledComment(const std::string& language, const std::string& description, const std::string& text,
                         const char* iconvName)
{
    return Concat({{0}, FromText(language), EncodeIn(description, iconvName), {0}, EncodeIn(text, iconvName)});
}

std::vector<std::string> Phrases(const std::vector<std::string>& words, std::size_t count)
{
    std::vector<std::string> phrases(words.begin(), words.end());
    std::uint32_t state = 20240601;
    // The low eight bits of this kind of generator repeat quickly, so they are shifted out before
    // the remainder is taken. A bound of zero would divide by zero, so words must hold something
    // when phrases are to be made.
    const auto next = [&state](std::size_t bound) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % bound;
    };
    while (phrases.size() < count) {
        const std::size_t length = 2 + next(3);
        std::string phrase;
        for (std::size_t i = 0; i < length; ++i)
            phrase += (i > 0 ? " " : "") + words[next(words.size())];
        // ASCII capitals only: the other scripts' words are written with
        // their case already.
        if (!phrase.empty() && phrase[0] >= 'a' && phrase[0] <= 'z')
            phrase[0] = static_cast<char>(phrase[0] - 'a' + 'A');
        phrases.push_back(std::move(phrase));
    }
    // Cuts the list when there are more words than asked for: five words and a count of 3 give the
    // first three.
    phrases.resize(count);
    return phrases;
}

} // namespace kestrel::test
