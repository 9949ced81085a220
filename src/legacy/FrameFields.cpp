// The fields of a frame: what the loading reads and the saving writes,
// through the field layouts of the codec.
#include "legacy/TagEngine.h"

#include <algorithm>
#include <cctype>

#include "id3v2/TextEncoding.h"
#include "core/Latin1.h"

namespace kestrel::engine {

namespace {

using id3v2::BodyOf;
using id3v2::DataOf;
using id3v2::Field;
using id3v2::WritableBody;

// A frame without a layout has no fields at all: HasField is false for whatever is asked, and the
// setters leave the frame as it is.
bool LayoutHas(const Frame& frame, Field field)
{
    return frame.layout && frame.layout->has(field);
}

bool HasTextField(const Frame& frame)
{
    return LayoutHas(frame, Field::Text) || LayoutHas(frame, Field::TextList);
}

// The strings of a text frame cross as one text, joined by NUL characters.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Separators stand between strings only, so an empty list and a list of one empty string
        // both give an empty text.
        if (i > 0)
            joined.push_back('\0');
        joined += texts[i];
    }
    return joined;
}

// Undoes Joined: "a", NUL, "b" gives two strings, and a trailing NUL gives an empty last one. An
// empty text gives one empty string, so the result has at least one element.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        // For the last string end is npos; the count is then larger than what remains, and substr
        // stops at the end of the text.
        fields.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// URLs, MIME types and languages are ISO-8859-1 by format.
std::string Latin1Only(const std::string& utf8)
{
    // The round trip leaves the text in UTF-8, like the body's other strings, but with only
    // characters that ISO-8859-1 can hold.
    return latin1::ToUtf8(latin1::FromUtf8(utf8));
}

// An ISO-8859-1 frame becomes Unicode when the text needs it; a Unicode
// frame keeps its encoding, so that its other texts stay as they are.
void MakeRoomFor(const Frame& frame, id3v2::FrameBody& body, const std::string& text, bool unicode)
{
    if (!LayoutHas(frame, Field::Encoding) || body.encoding != id3v2::kLatin1)
        return;
    // UTF-8 came with ID3v2.4, so a version 3 frame goes to UTF-16 instead. The unicode flag
    // forces the change even for text that would fit ISO-8859-1.
    if (unicode || !latin1::Fits(text))
        body.encoding = frame.major == 4 ? id3v2::kUtf8 : id3v2::kUtf16;
}

} // namespace

bool SetBody(Frame& frame, std::span<const std::uint8_t> bytes)
{
    return id3v2::SetBody(frame, bytes);
}

std::string FrameName(const Frame& frame)
{
    return frame.name;
}

std::string FrameID(const Frame& frame)
{
    return frame.heldID();
}

// Maps a field of the engine's interface to the layout's fields, some of which share one number: a
// single text and a list of texts both answer to kFieldText. The getters for integers and texts
// and all the setters ask here first.
bool HasField(const Frame& frame, FieldID field)
{
    switch (field) {
    case kFieldTextEncoding:
        return LayoutHas(frame, Field::Encoding);
    case kFieldText:
        return HasTextField(frame);
    case kFieldUrl:
        return LayoutHas(frame, Field::Url);
    case kFieldData:
        return LayoutHas(frame, Field::Data);
    case kFieldDescription:
        return LayoutHas(frame, Field::Description);
    case kFieldOwner:
        // A chapter's element id owns it as an owner does a UFID.
        return LayoutHas(frame, Field::Owner) || LayoutHas(frame, Field::ElementID);
    case kFieldLanguage:
        return LayoutHas(frame, Field::Language);
    case kFieldPictureType:
        return LayoutHas(frame, Field::PictureType);
    case kFieldMimeType:
        return LayoutHas(frame, Field::MimeType) || LayoutHas(frame, Field::ImageFormat);
    case kFieldCounter:
        return LayoutHas(frame, Field::Counter);
    case kFieldNone:
        break;
    }
    return false;
}

std::uint64_t GetInteger(const Frame& frame, FieldID field)
{
    // The layout is asked before the body, so no frame is parsed for a field it cannot have. A
    // result of 0 can thus mean a missing field, content that does not parse, or a stored 0.
    const id3v2::FrameBody* body = HasField(frame, field) ? BodyOf(frame) : nullptr;
    if (!body)
        return 0;
    switch (field) {
    case kFieldTextEncoding:
        return body->encoding;
    case kFieldPictureType:
        return body->pictureType;
    case kFieldCounter:
        return body->counter.value_or(0);
    default:
        return 0;
    }
}

std::string GetText(const Frame& frame, FieldID field)
{
    const id3v2::FrameBody* body = HasField(frame, field) ? BodyOf(frame) : nullptr;
    if (!body)
        return {};
    switch (field) {
    case kFieldText:
        return Joined(body->texts);
    case kFieldUrl:
        return body->url;
    case kFieldDescription:
        return body->description;
    case kFieldOwner:
        // The element id wins where a layout has one, matching the two fields that HasField
        // accepts as owner.
        return LayoutHas(frame, Field::ElementID) ? body->elementId : body->owner;
    case kFieldLanguage: {
        // Unset languages are often three NUL bytes.
        std::string language = body->language;
        while (!language.empty() && language.back() == '\0')
            language.pop_back();
        return language;
    }
    case kFieldMimeType:
        return body->mimeType;
    default:
        return {};
    }
}

ByteString GetBinary(const Frame& frame, FieldID field)
{
    if (field != kFieldData)
        return {};
    const std::span<const std::uint8_t> data = DataOf(frame);
    // Copied out, so the result stays valid when the frame or the source's bytes change.
    return ByteString(data.begin(), data.end());
}

void SetInteger(Frame& frame, FieldID field, std::uint64_t value)
{
    if (!HasField(frame, field))
        return;
    switch (field) {
    case kFieldTextEncoding:
        // The cast keeps the low eight bits only: 0x101 would pass as encoding 1, so the full
        // value is tested too. A refused value never reaches WritableBody, and the frame stays
        // untouched.
        if (id3v2::IsKnownEncoding(static_cast<std::uint8_t>(value)) && value <= 0xFF)
            WritableBody(frame).encoding = static_cast<std::uint8_t>(value);
        break;
    case kFieldPictureType:
        WritableBody(frame).pictureType = static_cast<std::uint8_t>(value & 0xFF);
        break;
    case kFieldCounter:
        WritableBody(frame).counter = value;
        break;
    default:
        break;
    }
}

void SetText(Frame& frame, FieldID field, const std::string& utf8, bool unicode)
{
    // This must come before WritableBody, which starts a frame with unparsed content anew: a write
    // to a field that the layout lacks would otherwise cost the frame its content.
    if (!HasField(frame, field))
        return;
    // A client's text, also one that is not valid UTF-8 (see latin1::RepairUtf8).
    const std::string text = latin1::RepairUtf8(utf8);
    switch (field) {
    case kFieldText: {
        id3v2::FrameBody& body = WritableBody(frame);
        MakeRoomFor(frame, body, text, unicode);
        // Only a list layout is split at NUL characters; a single text field keeps the whole text
        // as one string, any NUL included.
        body.texts = LayoutHas(frame, Field::TextList) ? Split(text) : std::vector<std::string>{text};
        break;
    }
    case kFieldDescription: {
        id3v2::FrameBody& body = WritableBody(frame);
        MakeRoomFor(frame, body, text, unicode);
        body.description = text;
        break;
    }
    case kFieldUrl:
        WritableBody(frame).url = Latin1Only(text);
        break;
    case kFieldMimeType:
        WritableBody(frame).mimeType = Latin1Only(text);
        break;
    case kFieldLanguage: {
        // Three bytes by format; a shorter code is padded with NUL bytes.
        std::string language = latin1::FromUtf8(text);
        // Resized after the conversion, so that the three bytes are counted in ISO-8859-1 and not
        // in UTF-8. "de" gets one NUL byte, which GetText strips again, and "engl" is cut to
        // "eng".
        language.resize(3, '\0');
        WritableBody(frame).language = latin1::ToUtf8(language);
        break;
    }
    default:
        break;
    }
}

void SetBinary(Frame& frame, FieldID field, const ByteString& data)
{
    // The bytes are stored as given, without the repair or conversion that texts go through; for
    // any other field the call does nothing.
    if (field == kFieldData && HasField(frame, field))
        WritableBody(frame).data = data;
}

} // namespace kestrel::engine
