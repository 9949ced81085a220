#include "legacy/FrameCatalogue.h"

#include "id3v2/FrameTable.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrel::modConst {

namespace {

struct OwnName {
    std::int32_t id;
    std::string_view name;
    std::string_view title;
};

// Identifiers that name no frame of a tag: "no frame" (0), the lead
// performer's old title (-1), the MusicMatch fields and file facts (100 to
// 106). The frames of a tag are the catalogue's rows.
constexpr std::array<OwnName, 9> kOwnNames = {{
    {-1, "TPE1", "Lead performer(s)/Soloist(s)"},
    {0, "????", "No known frame"},
    {100, "SIZE", "Size"},
    {101, "MODI", "Modified"},
    {102, "FULP", "Full Path"},
    {103, "PREF", "Preference"},
    {104, "MOOD", "Mood"},
    {105, "TEMP", "Tempo"},
    {106, "SITU", "Situation"},
}};

// A tag's frame of a number by its four-character id; 2.2 meta frames have
// none and go by four spaces.
std::string_view NameOf(const id3v2::FrameRow& row)
{
    return row.id.empty() ? std::string_view("    ") : row.id;
}

const id3v2::FrameRow* NumberedRow(const std::string& name)
{
    const id3v2::FrameRow* row = id3v2::FindLaterRow(name);
    return row && row->number > 0 ? row : nullptr;
}

} // namespace

std::int32_t FrameIDFromName(const std::string& FrameName)
{
    return FrameIDOfRow(id3v2::FindLaterRow(FrameName));
}

std::int32_t FrameIDOfRow(const id3v2::FrameRow* row)
{
    // Pictures and comments are reached through their own collections.
    return row && row->number > 0 && row->kind != FrameKind::Picture && row->kind != FrameKind::Comment ? row->number
                                                                                                        : 0;
}

Value FrameInfo(std::int32_t FrameID, std::int32_t InfoType)
{
    std::string_view name, title;
    if (const id3v2::FrameRow* row = id3v2::FindNumberedRow(FrameID)) {
        name = NameOf(*row);
        title = row->title;
    }
    for (const OwnName& own : kOwnNames) {
        if (own.id == FrameID) {
            name = own.name;
            title = own.title;
        }
    }
    switch (InfoType) {
    case 1:
        return Value(std::string(name));
    case 2:
        return Value(std::string(title));
    default:
        return Value();
    }
}

std::int32_t FrameKindFromName(const std::string& FrameName)
{
    const id3v2::FrameRow* row = NumberedRow(FrameName);
    return row ? row->number : 0;
}

std::string FrameNameOfKind(std::int32_t FrameID)
{
    const id3v2::FrameRow* row = id3v2::FindNumberedRow(FrameID);
    return row && !row->id.empty() ? std::string(row->id) : std::string();
}

} // namespace kestrel::modConst
