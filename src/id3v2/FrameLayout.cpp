#include "id3v2/FrameLayout.h"

#include "id3v2/FrameTable.h"

#include <algorithm>

namespace kestrel::id3v2 {

namespace {

using F = Field;

constexpr FrameLayout Row(std::initializer_list<Field> fields)
{
    FrameLayout layout{{}, static_cast<std::uint8_t>(fields.size())};
    std::copy(fields.begin(), fields.end(), layout.fieldArray.begin());
    return layout;
}

// One row a frame kind, in the order of FrameKind; a kind is added by adding
// its row.
constexpr std::array kLayouts = {
    Row({F::Encoding, F::TextList}),                 // Text
    Row({F::Encoding, F::Description, F::TextList}), // UserText: a description names it
    Row({F::Url}),                                   // Link
    Row({F::Encoding, F::Description, F::Url}),      // UserLink
    // Comments and unsynchronised lyrics: encoding, language, description, text.
    Row({F::Encoding, F::Language, F::Description, F::Text}), // Comment
    Row({F::Encoding, F::Language, F::Description, F::Text}), // Lyrics
    // Pictures: encoding, MIME type, type, description, data.
    Row({F::Encoding, F::MimeType, F::PictureType, F::Description, F::Data}), // Picture
    // Involved people: pairs of strings, as the 2.4 TIPL and TMCL hold them.
    Row({F::Encoding, F::TextList}), // People
    Row({F::Owner, F::Data}),        // Private
    Row({F::Owner, F::Data}),        // UniqueFileIdentifier
    Row({F::Counter}),               // PlayCounter
    // Popularimeter: email, rating 1 to 255, and a play count that many leave out.
    Row({F::Owner, F::Rating, F::OptionalCounter}),                        // Popularimeter
    Row({F::Encoding, F::MimeType, F::FileName, F::Description, F::Data}), // EncapsulatedObject
    Row({F::Encoding, F::Language, F::TimeFormat, F::ContentType, F::Description, F::SyncedTexts}), // SyncedLyrics
    // ETCO's events, SYTC's tempo codes, POSS's position, in the time format named.
    Row({F::TimeFormat, F::Data}),                    // TimedTable
    Row({F::Data}),                                   // BinaryTable
    Row({F::Owner, F::Channels}),                     // VolumeAdjustment: the owner field holds the identification
    Row({F::Interpolation, F::Owner, F::Data}),       // Equalisation: adjustment points as data
    Row({F::Owner, F::Preview, F::Data}),             // AudioEncryption
    Row({F::Owner, F::Symbol, F::Data}),              // EncryptionMethod
    Row({F::Owner, F::Symbol, F::Data}),              // GroupIdentification
    Row({F::Symbol, F::Data}),                        // Signature
    Row({F::LinkedID, F::Url, F::Data}),              // LinkedInformation: the URL is terminated here
    Row({F::Encoding, F::Language, F::Text}),         // TermsOfUse
    Row({F::Encoding, F::Price, F::Date, F::Seller}), // Ownership
    // Commercial: the picture's MIME type and the logo may be left out together.
    Row({F::Encoding, F::Price, F::Date, F::Url, F::ReceivedAs, F::Seller, F::Description, F::MimeType,
         F::Data}),                                                   // Commercial
    Row({F::ElementID, F::ChapterTimes, F::EmbeddedFrames}),          // Chapter
    Row({F::ElementID, F::TocFlags, F::ChildIDs, F::EmbeddedFrames}), // TableOfContents
};
static_assert(kLayouts.size() == static_cast<std::size_t>(FrameKind::Other));

// The ID3v2.2 picture gives a three-letter image format in place of the MIME type.
constexpr FrameLayout kPicture22 = Row({F::Encoding, F::ImageFormat, F::PictureType, F::Description, F::Data});

} // namespace

bool FrameLayout::has(Field field) const
{
    const auto all = fields();
    return std::find(all.begin(), all.end(), field) != all.end();
}

const FrameLayout* LayoutOf(FrameKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < kLayouts.size() ? &kLayouts[index] : nullptr;
}

FrameKind KindOfLaterID(std::string_view id)
{
    if (const FrameRow* row = FindLaterRow(id))
        return row->kind;
    if (id.size() == 4 && id[0] == 'T')
        return FrameKind::Text;
    if (id.size() == 4 && id[0] == 'W')
        return FrameKind::Link;
    return FrameKind::Other;
}

const FrameLayout* LayoutFor(std::string_view id)
{
    if (id == "PIC")
        return &kPicture22;
    return LayoutOf(KindOfLaterID(id));
}

} // namespace kestrel::id3v2
