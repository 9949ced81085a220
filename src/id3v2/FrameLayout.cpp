#include "id3v2/FrameLayout.h"

#include <algorithm>

namespace kestrel::id3v2 {

namespace {

using F = Field;

constexpr FrameLayout Row(std::string_view id, std::initializer_list<Field> fields)
{
    FrameLayout layout{id, {}, static_cast<std::uint8_t>(fields.size())};
    std::copy(fields.begin(), fields.end(), layout.fieldArray.begin());
    return layout;
}

// One row a frame kind; a kind is added by adding its row.
constexpr std::array kLayouts = {
    // Pictures: encoding, MIME type (2.2: image format), type, description, data.
    Row("APIC", {F::Encoding, F::MimeType, F::PictureType, F::Description, F::Data}),
    Row("PIC", {F::Encoding, F::ImageFormat, F::PictureType, F::Description, F::Data}),
    // Comments and unsynchronised lyrics: encoding, language, description, text.
    Row("COMM", {F::Encoding, F::Language, F::Description, F::Text}),
    Row("USLT", {F::Encoding, F::Language, F::Description, F::Text}),
    // User-defined texts and links: a description names them.
    Row("TXXX", {F::Encoding, F::Description, F::TextList}),
    Row("WXXX", {F::Encoding, F::Description, F::Url}),
    // Involved people: pairs of strings, as the 2.4 TIPL and TMCL hold them.
    Row("IPLS", {F::Encoding, F::TextList}),
    Row("UFID", {F::Owner, F::Data}),
    Row("PRIV", {F::Owner, F::Data}),
    Row("PCNT", {F::Counter}),
    // Text frames of iTunes whose ids do not begin with T.
    Row("GRP1", {F::Encoding, F::TextList}),
    Row("MVIN", {F::Encoding, F::TextList}),
    Row("MVNM", {F::Encoding, F::TextList}),
    // Popularimeter: email, rating 1 to 255, and a play count that many leave out.
    Row("POPM", {F::Owner, F::Rating, F::OptionalCounter}),
};

constexpr FrameLayout kTextFrame = Row("T", {F::Encoding, F::TextList});
constexpr FrameLayout kUrlFrame = Row("W", {F::Url});

} // namespace

bool FrameLayout::has(Field field) const
{
    const auto all = fields();
    return std::find(all.begin(), all.end(), field) != all.end();
}

const FrameLayout* LayoutFor(std::string_view id)
{
    const auto row = std::find_if(kLayouts.begin(), kLayouts.end(), [&](const FrameLayout& layout) { return layout.id == id; });
    if (row != kLayouts.end())
        return &*row;
    if (id.size() != 4)
        return nullptr;
    if (id[0] == 'T')
        return &kTextFrame;
    if (id[0] == 'W')
        return &kUrlFrame;
    return nullptr;
}

} // namespace kestrel::id3v2
