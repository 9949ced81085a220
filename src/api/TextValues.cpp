// The values of text frames one by one: ID3v2.4's NUL-separated lists, and
// the single texts of 2.2 and 2.3, which join values with a separator.
#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/TextValues.h>

#include <algorithm>
#include <array>

namespace kestrel {

namespace {

// Names in their four-character form; for these SetTextsV2 puts "/" in place of the client's
// separator.
constexpr std::array<std::string_view, 5> kSlashSeparated = {"TPE1", "TCOM", "TEXT", "TOLY", "TOPE"};

std::string Joined(const std::vector<std::string>& values, std::string_view separator)
{
    // An empty list and a list of one empty string both give "", so callers that must tell them
    // apart test the list itself.
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += values[i];
    }
    return joined;
}

// Keeps empty parts: n separators give n + 1 values, so "a//b" on "/" gives "a", "" and "b", and
// an empty text gives one empty value. The separator must not be empty: it would be found at the
// start each time and the loop would never advance.
std::vector<std::string> SplitOn(std::string_view text, std::string_view separator)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        values.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return values;
        start = end + separator.size();
    }
}

// The values of a text as read: split on NUL, then, in a tag without
// lists, on the client's separator.
std::vector<std::string> ValuesOf(const Value& value, bool lists, const std::string& separator)
{
    // A value that is empty and not a text gives no values, whereas an empty text gives one empty
    // string.
    if (value.empty() && value.kind() != Value::Kind::Text)
        return {};
    std::vector<std::string> values = SplitValues(value.text());
    if (lists || separator.empty())
        return values;
    // With "/" as the separator, "A", NUL, "B/C" becomes "A", "B" and "C".
    std::vector<std::string> split;
    for (const std::string& v : values)
        for (std::string& part : SplitOn(v, separator))
            split.push_back(std::move(part));
    return split;
}

// The text that holds the values in the version written: NUL-separated in
// ID3v2.4 and in the people lists, which are lists in 2.3 as well; joined
// with the separator otherwise. Nothing when they cannot be held.
std::optional<std::string> TextOf(const std::vector<std::string>& values, bool lists, const std::string& separator)
{
    // A NUL inside a value would be read back as the border between two values.
    if (std::any_of(values.begin(), values.end(),
                    [](const std::string& v) { return v.find('\0') != std::string::npos; }))
        return std::nullopt;
    if (lists)
        return Joined(values, std::string_view("\0", 1));
    // A single value needs no separator, so just two or more are refused without one.
    if (separator.empty() && values.size() > 1)
        return std::nullopt;
    return Joined(values, separator);
}

bool WritesLists(const ID3Tag& tag)
{
    const std::int32_t chosen = tag.UpdateVersionV2();
    // A choice of 0 keeps the tag's version. A 2.4 tag with 3 chosen is written without lists, so
    // its values are joined.
    return (chosen != 0 ? chosen : tag.TagVersionV2()) == 4;
}

} // namespace

std::string DisplayJoin(const std::vector<std::string>& Values)
{
    return Joined(Values, kDisplaySeparator);
}

std::vector<std::string> SplitValues(std::string_view Text)
{
    // The explicit length matters: built from the bare literal, the view would end at the NUL and
    // be empty, which SplitOn cannot take.
    return SplitOn(Text, std::string_view("\0", 1));
}

bool HasSlashSeparatedValues(std::string_view FrameName)
{
    // The table has four-character names, so the given name goes through LaterID before the
    // lookup.
    const std::string id = Catalogue::LaterID(FrameName);
    return std::find(kSlashSeparated.begin(), kSlashSeparated.end(), id) != kSlashSeparated.end();
}

std::vector<std::string> ID3Tag::GetTextsV2(const std::string& FrameName, const std::string& Separator) const
{
    const std::optional<CatalogueRow> row = Catalogue::Find(FrameName);
    const bool people = row && row->Kind() == FrameKind::People;
    // Reading goes by the version of the tag as it is, while SetTextsV2 goes by the version that
    // an update will write. People lists are split on NUL alone, whatever the version.
    return ValuesOf(GetFrameV2(FrameName), TagVersionV2() == 4 || people, people ? "" : Separator);
}

std::int32_t ID3Tag::SetTextsV2(const std::string& FrameName, const std::vector<std::string>& Values,
                                const std::string& Separator)
{
    const FrameKind kind = Catalogue::KindOf(FrameName);
    if (kind != FrameKind::Text && kind != FrameKind::People)
        return kInvalidArgument;
    const bool people = kind == FrameKind::People;
    // The separator counts just where the text is no list; with 2.4 chosen, neither "/" nor the
    // client's separator is used.
    const std::optional<std::string> text =
        TextOf(Values, WritesLists(*this) || people, HasSlashSeparatedValues(FrameName) ? std::string("/") : Separator);
    if (!text)
        return kInvalidArgument;
    // An empty list passes an empty Value, which is not the same as the empty text that a list of
    // one "" gives.
    return SetFrameV2(FrameName, Values.empty() ? Value() : Value(*text));
}

std::vector<std::string> ID3Tag::GetUserTextsV2(const std::string& Description, const std::string& Separator) const
{
    const std::string text = GetUserTextV2(Description);
    // GetUserTextV2 gives text alone, so a frame with an empty text cannot be told from a missing
    // one; both give no values.
    return text.empty() ? std::vector<std::string>() : ValuesOf(Value(text), TagVersionV2() == 4, Separator);
}

std::int32_t ID3Tag::SetUserTextsV2(const std::string& Description, const std::vector<std::string>& Values,
                                    const std::string& Separator)
{
    const std::optional<std::string> text = TextOf(Values, WritesLists(*this), Separator);
    if (!text)
        return kInvalidArgument;
    return SetUserTextV2(Description, Values.empty() ? "" : *text);
}

} // namespace kestrel
