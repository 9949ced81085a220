/*
 * Answers questions about ID3v2 frames from the static table kFrameTable. A CatalogueRow holds
 * only an index into that table, and its methods look the row up on each call; Catalogue finds
 * rows by id or number and falls back on rules for ids that the table lacks. The rest splits and
 * joins dates for the year and day frames, and builds the key that tells frames of one tag apart,
 * where the row's KeyRule selects the fields that join the id.
 */
#include <kestrel/Catalogue.h>

#include <kestrel/FramesV2.h>

#include "id3v2/FrameHeader.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/FrameTable.h"
#include "id3v2/IdentityKey.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

// There is no range check: the index must come from IndexOf or from Rows.
const id3v2::FrameRow& RowAt(std::uint16_t index)
{
    return id3v2::kFrameTable[index];
}

// Works by pointer distance, so the row must be the table's own element and not a copy.
std::uint16_t IndexOf(const id3v2::FrameRow& row)
{
    return static_cast<std::uint16_t>(&row - id3v2::kFrameTable.data());
}

// Other versions give no bit, which makes InVersion false for them.
std::uint8_t VersionBit(std::int32_t major)
{
    switch (major) {
    case 2:
        return id3v2::kV22;
    case 3:
        return id3v2::kV23;
    case 4:
        return id3v2::kV24;
    default:
        return 0;
    }
}

// Looks at the length and the two hyphens only, not at digits: 2024-05-17T10:00 passes, 2024-05
// does not.
bool IsDate(std::string_view text)
{
    return text.size() >= 10 && text[4] == '-' && text[7] == '-';
}

} // namespace

std::string_view CatalogueRow::ID() const
{
    return RowAt(index_).id;
}

std::string_view CatalogueRow::V22ID() const
{
    return RowAt(index_).v22;
}

// The id that the frame takes in the given version. For 2.3 and 2.4 a row outside that version
// answers with its otherForm; a version other than 2, 3 or 4 gets an empty id.
std::string_view CatalogueRow::IDIn(std::int32_t Major) const
{
    const id3v2::FrameRow& row = RowAt(index_);
    if (Major == 2)
        return row.v22;
    if (InVersion(Major))
        return row.id;
    return Major == 3 || Major == 4 ? row.otherForm : std::string_view();
}

bool CatalogueRow::InVersion(std::int32_t Major) const
{
    return (RowAt(index_).versions & VersionBit(Major)) != 0;
}

FrameKind CatalogueRow::Kind() const
{
    return RowAt(index_).kind;
}

// Selects what IdentityKey adds to the id. Kinds that are not listed, such as Text, are told apart
// by id alone, so two of them with one id share a key.
FrameKeyRule CatalogueRow::KeyRule() const
{
    switch (Kind()) {
    case FrameKind::UserText:
    case FrameKind::UserLink:
    case FrameKind::Picture:
    case FrameKind::EncapsulatedObject:
        return FrameKeyRule::Description;
    case FrameKind::Comment:
    case FrameKind::Lyrics:
    case FrameKind::SyncedLyrics:
        return FrameKeyRule::DescriptionAndLanguage;
    case FrameKind::Private:
    case FrameKind::UniqueFileIdentifier:
    case FrameKind::VolumeAdjustment:
    case FrameKind::Equalisation:
    case FrameKind::AudioEncryption:
    case FrameKind::EncryptionMethod:
        return FrameKeyRule::Owner;
    case FrameKind::GroupIdentification:
        return FrameKeyRule::Symbol;
    case FrameKind::Chapter:
    case FrameKind::TableOfContents:
        return FrameKeyRule::ElementID;
    case FrameKind::TermsOfUse:
        return FrameKeyRule::Language;
    case FrameKind::Popularimeter:
        return FrameKeyRule::Email;
    default:
        return FrameKeyRule::ID;
    }
}

std::span<const FrameField> CatalogueRow::Fields() const
{
    const id3v2::FrameLayout* layout = id3v2::LayoutOf(Kind());
    return layout ? layout->fields() : std::span<const FrameField>();
}

bool CatalogueRow::Has(FrameField Field) const
{
    const auto fields = Fields();
    return std::find(fields.begin(), fields.end(), Field) != fields.end();
}

std::string_view CatalogueRow::Title() const
{
    return RowAt(index_).title;
}

std::string_view CatalogueRow::ShortTitle() const
{
    const id3v2::FrameRow& row = RowAt(index_);
    return row.shortTitle.empty() ? row.title : row.shortTitle;
}

std::int32_t CatalogueRow::Number() const
{
    return RowAt(index_).number;
}

bool CatalogueRow::ReachedByName() const
{
    const id3v2::FrameRow& row = RowAt(index_);
    if (row.id.empty() || row.kind == FrameKind::Picture || row.kind == FrameKind::Comment)
        return false;
    return row.number != 0 || id3v2::ReachedByOwnID(row);
}

// Even a listed kind is refused when its row has no later id, as with a frame known only to
// ID3v2.2.
bool CatalogueRow::WholeValue() const
{
    switch (Kind()) {
    case FrameKind::Text:
    case FrameKind::Link:
    case FrameKind::UserLink:
    case FrameKind::Lyrics:
    case FrameKind::PlayCounter:
        return !ID().empty();
    default:
        return false;
    }
}

std::optional<CatalogueRow> Catalogue::Find(std::string_view ID)
{
    // A three-letter id may sit in a four-byte field: "TT2 " is looked up as "TT2". One padding
    // character is dropped, no more.
    if (ID.size() == 4 && (ID[3] == ' ' || ID[3] == '\0'))
        ID.remove_suffix(1);
    const id3v2::FrameRow* row = id3v2::FindFrameRow(ID);
    return row ? std::optional(CatalogueRow(IndexOf(*row))) : std::nullopt;
}

std::optional<CatalogueRow> Catalogue::FindNumber(std::int32_t Number)
{
    const id3v2::FrameRow* row = id3v2::FindNumberedRow(Number);
    return row ? std::optional(CatalogueRow(IndexOf(*row))) : std::nullopt;
}

std::span<const CatalogueRow> Catalogue::Rows()
{
    // Built once, one entry for each table index in table order. Being static, the array outlives
    // the span that is returned.
    static const auto rows = []<std::size_t... i>(std::index_sequence<i...>)
    {
        return std::array{CatalogueRow(static_cast<std::uint16_t>(i))...};
    }
    (std::make_index_sequence<id3v2::kFrameTable.size()>());
    return rows;
}

std::string Catalogue::LaterID(std::string_view ID)
{
    const std::string trimmed = id3v2::TrimmedFrameID(std::string(ID));
    // The trimmed form decides whether to map; an id that isn't three letters long comes back
    // exactly as given.
    return trimmed.size() == 3 ? std::string(id3v2::V23FrameID(trimmed)) : std::string(ID);
}

FrameKind Catalogue::KindOf(std::string_view ID)
{
    if (const std::optional<CatalogueRow> row = Find(ID))
        return row->Kind();
    return id3v2::KindOfLaterID(ID);
}

std::span<const FrameField> Catalogue::FieldsOf(std::string_view ID)
{
    // PIC is looked up by id because it shares its kind with APIC but holds a three-letter image
    // format in place of a MIME type.
    const id3v2::FrameLayout* layout = ID == "PIC" ? id3v2::LayoutFor(ID) : id3v2::LayoutOf(KindOf(ID));
    return layout ? layout->fields() : std::span<const FrameField>();
}

bool Catalogue::IsDateFrame(std::string_view ID)
{
    const auto dates = DateFrames({}, 3);
    // The last test covers the id that the year takes in ID3v2.4. The check for an empty ID keeps
    // it from matching a row without a 2.4 form. The table must hold a row for TYER, as the result
    // of Find is used directly.
    return std::any_of(dates.begin(), dates.end(), [&](const DateFrame& f) { return f.id == ID; }) ||
           (!ID.empty() && Find(dates[0].id)->IDIn(4) == ID);
}

std::string Catalogue::IdentityKey(const FrameV2& Frame)
{
    return id3v2::IdentityKey(Frame.ID(), {Frame.Parsed(), Frame.Description(), Frame.Language(), Frame.Owner(),
                                           Frame.Email(), Frame.ElementID(), Frame.Symbol()});
}

std::array<Catalogue::DateFrame, 2> Catalogue::DateFrames(std::string_view Date, std::int32_t Major)
{
    constexpr std::string_view year = "TYER", day = "TDAT";
    // ID3v2.4 keeps the whole date in one frame. The entry is still called TYER, the name under
    // which Document files a TDRC frame.
    if (Major == 4)
        return {{{year, std::string(Date)}, {day, {}}}};
    std::string dayMonth;
    // TDAT is day before month: 2024-05-17 gives TYER 2024 and TDAT 1705. A shorter date such as
    // 2024-05 leaves TDAT empty, so its month is not kept.
    if (IsDate(Date))
        dayMonth = std::string(Date.substr(8, 2)) + std::string(Date.substr(5, 2));
    return {{{year, std::string(Date.substr(0, 4))}, {day, std::move(dayMonth)}}};
}

std::string Catalogue::DateOf(std::string_view Year, std::string_view DayMonth)
{
    // The reverse of DateFrames: 2024 and 1705 give 2024-05-17. Only lengths are tested, and if
    // either differs from four the year is returned alone.
    if (Year.size() == 4 && DayMonth.size() == 4)
        return std::string(Year) + "-" + std::string(DayMonth.substr(2, 2)) + "-" + std::string(DayMonth.substr(0, 2));
    return std::string(Year);
}

} // namespace kestrel

namespace kestrel::id3v2 {

std::string IdentityKey(std::string_view heldID, const KeyFields& fields)
{
    const std::optional<CatalogueRow> row = Catalogue::Find(heldID);
    // The row's later id is preferred, so that a frame held under its ID3v2.2 id gets the same key
    // as its later form.
    std::string key = row && !row->ID().empty() ? std::string(row->ID()) : TrimmedFrameID(std::string(heldID));
    // Without parsed fields the key is the bare id, which all unparsed frames of that id share.
    if (!row || !fields.parsed)
        return key;
    switch (row->KeyRule()) {
    case FrameKeyRule::ID:
        break;
    case FrameKeyRule::Description:
        key += ":" + fields.description;
        break;
    case FrameKeyRule::DescriptionAndLanguage:
        // A comment described as x in eng gives COMM:x:eng. Empty fields keep their colons, so the
        // key still differs from that of an unparsed frame.
        key += ":" + fields.description + ":" + fields.language;
        break;
    case FrameKeyRule::Owner:
        key += ":" + fields.owner;
        break;
    case FrameKeyRule::Email:
        key += ":" + fields.email;
        break;
    case FrameKeyRule::ElementID:
        key += ":" + fields.elementID;
        break;
    case FrameKeyRule::Language:
        key += ":" + fields.language;
        break;
    case FrameKeyRule::Symbol:
        // The symbol is added as a decimal number, so 128 ends the key with :128.
        key += ":" + std::to_string(fields.symbol);
        break;
    }
    return key;
}

} // namespace kestrel::id3v2
