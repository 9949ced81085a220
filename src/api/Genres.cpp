/*
 * Turns the text of a genre frame into names and table numbers. GenresOf cuts the text at its NULs
 * and gives each string to AddString, which reads it either as one bare reference or as leading
 * references in parentheses followed by free text. Reference looks numbers up through TableName; a
 * genre without a table number carries -1.
 */
#include <kestrel/Genres.h>

#include "api/GenreTable.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kestrel {

namespace {

// The name of a table number, empty for one the table lacks.
std::string TableName(std::int32_t number)
{
    std::string_view rest = kGenreText;
    // Each step drops one name and its bar; a number past the last name leaves `rest` empty, which
    // Reference takes as not found.
    for (std::int32_t i = 0; i < number && !rest.empty(); ++i) {
        const std::size_t bar = rest.find('|');
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return std::string(rest.substr(0, rest.find('|')));
}

// A number of the table, RX or CR; nothing for anything else.
std::optional<Genre> Reference(std::string_view text)
{
    if (text == "RX")
        return Genre{"Remix", -1};
    if (text == "CR")
        return Genre{"Cover", -1};
    std::int32_t number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be the number: "17a" stops before its end and is refused, as is a
    // value too large for 32 bits.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 0)
        return std::nullopt;
    std::string name = TableName(number);
    if (name.empty())
        return std::nullopt;
    return Genre{std::move(name), number};
}

void AddString(std::string_view text, std::vector<Genre>& genres)
{
    if (text.empty())
        return;
    if (std::optional<Genre> bare = Reference(text)) {
        genres.push_back(std::move(*bare));
        return;
    }
    std::vector<Genre> found;
    std::string_view rest = text;
    // "(RX)(CR)Live" yields Remix, Cover and then Live. A reference that is unknown or not closed
    // stays in `rest` and becomes free text, parentheses included.
    while (rest.size() >= 2 && rest[0] == '(' && rest[1] != '(') {
        const std::size_t close = rest.find(')');
        if (close == std::string_view::npos)
            break;
        std::optional<Genre> genre = Reference(rest.substr(1, close - 1));
        if (!genre)
            break;
        found.push_back(std::move(*genre));
        rest.remove_prefix(close + 1);
    }
    // A doubled parenthesis stands for a literal one: "((live)" is kept as "(live)".
    if (rest.size() >= 2 && rest[0] == '(' && rest[1] == '(')
        rest.remove_prefix(1);
    // "(RX)Remix" gives one entry, not two; the comparison is exact and covers this string only.
    if (!rest.empty() && std::none_of(found.begin(), found.end(), [&](const Genre& g) { return g.name == rest; }))
        found.push_back(Genre{std::string(rest), -1});
    genres.insert(genres.end(), found.begin(), found.end());
}

} // namespace

std::vector<Genre> GenresOf(std::string_view FrameText)
{
    std::vector<Genre> genres;
    for (;;) {
        const std::size_t nul = FrameText.find('\0');
        AddString(FrameText.substr(0, nul), genres);
        if (nul == std::string_view::npos)
            return genres;
        FrameText.remove_prefix(nul + 1);
    }
}

std::vector<std::string> GenreNamesOf(std::string_view FrameText)
{
    std::vector<std::string> names;
    for (Genre& genre : GenresOf(FrameText))
        names.push_back(std::move(genre.name));
    return names;
}

} // namespace kestrel
