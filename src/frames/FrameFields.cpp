// The fields of a frame: what the loading reads and the saving writes,
// through the frame kinds of TagLib.
#include "frames/TagEngine.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <limits>
#include <utility>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include "frames/EngineFrame.h"
#include "tag/Latin1.h"

namespace kestrel::engine {

namespace {

namespace id3 = TagLib::ID3v2;
using TagLib::ByteVector;
using TagLib::String;

// A client's text, also one that is not valid UTF-8 (see latin1::RepairUtf8).
String FromClientText(const std::string& utf8)
{
    return String(latin1::RepairUtf8(utf8), String::UTF8);
}

// The strings of a text frame cross as one text, joined by NUL characters.
std::string JoinFields(const TagLib::StringList& fields, unsigned first)
{
    std::string joined;
    unsigned index = 0;
    for (const String& field : fields) {
        if (index++ < first)
            continue;
        // The index has already moved on, so first + 1 marks the first string kept. With first =
        // 1, string 1 arrives here with index 2 and gets no NUL; string 2 arrives with index 3 and
        // gets one before it.
        if (index > first + 1)
            joined.push_back('\0');
        joined += field.to8Bit(true);
    }
    return joined;
}

// The reverse of JoinFields: each NUL ends a string, and what follows the last NUL is a string
// too, even when empty. So an empty text gives one empty string, and "a", NUL, "b", NUL gives
// three.
TagLib::StringList SplitFields(const std::string& text)
{
    TagLib::StringList fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        // For the last string end is npos; the count is then far too large, and substr cuts it to
        // what is left.
        fields.append(FromClientText(text.substr(start, end - start)));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// For the fields that ID3v2 stores as ISO-8859-1 whatever the frame's encoding byte says: URLs,
// MIME types and language codes. Setting them therefore needs no MakeRoomFor.
String Latin1Only(const std::string& utf8)
{
    return String(latin1::FromUtf8(utf8), String::Latin1);
}

// Built from pointer and length, so a NUL byte inside the field does not end the text.
std::string FromLatin1(const ByteVector& bytes)
{
    return latin1::ToUtf8(std::string(bytes.data(), bytes.size()));
}

// The id alone is not enough: GetInteger relies on the dynamic_cast here when it casts the frame
// to UnknownFrame with static_cast.
bool IsCounter(const id3::Frame* frame)
{
    return frame->frameID() == "PCNT" && dynamic_cast<const id3::UnknownFrame*>(frame);
}

// Reads a big-endian number of whatever length the frame holds; no bytes give 0, and one too large
// for 64 bits gives the largest value instead of wrapping round.
std::uint64_t CounterValue(const ByteVector& bytes)
{
    std::uint64_t count = 0;
    for (const char byte : bytes) {
        // Another shift would push set bits out at the top. Nine bytes, 01 and then eight 00, stop
        // here at the ninth, as the count is 2^56 by then; leading zero bytes do no harm, however
        // many there are.
        if (count > (std::numeric_limits<std::uint64_t>::max() >> 8))
            return std::numeric_limits<std::uint64_t>::max();
        count = (count << 8) | static_cast<std::uint8_t>(byte);
    }
    return count;
}

// The text encoding byte of the frame kinds that have one. TagLib keeps
// the byte as it found it, so it is no valid String::Type in every file.
bool GetEncoding(const id3::Frame* frame, int& encoding)
{
    // User-defined text frames are covered by this cast, as their class derives from
    // TextIdentificationFrame. A plain link frame has no encoding byte, so below only the
    // user-defined kind is asked for.
    if (auto* text = dynamic_cast<const id3::TextIdentificationFrame*>(frame))
        encoding = static_cast<int>(text->textEncoding());
    else if (auto* comment = dynamic_cast<const id3::CommentsFrame*>(frame))
        encoding = static_cast<int>(comment->textEncoding());
    else if (auto* lyrics = dynamic_cast<const id3::UnsynchronizedLyricsFrame*>(frame))
        encoding = static_cast<int>(lyrics->textEncoding());
    else if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(frame))
        encoding = static_cast<int>(picture->textEncoding());
    else if (auto* url = dynamic_cast<const id3::UserUrlLinkFrame*>(frame))
        encoding = static_cast<int>(url->textEncoding());
    else
        return false;
    return true;
}

// Must know the same frame kinds as GetEncoding, since MakeRoomFor reads with the one and writes
// with the other. A frame of another kind is left alone.
void SetEncoding(id3::Frame* frame, String::Type encoding)
{
    if (auto* text = dynamic_cast<id3::TextIdentificationFrame*>(frame))
        text->setTextEncoding(encoding);
    else if (auto* comment = dynamic_cast<id3::CommentsFrame*>(frame))
        comment->setTextEncoding(encoding);
    else if (auto* lyrics = dynamic_cast<id3::UnsynchronizedLyricsFrame*>(frame))
        lyrics->setTextEncoding(encoding);
    else if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(frame))
        picture->setTextEncoding(encoding);
    else if (auto* url = dynamic_cast<id3::UserUrlLinkFrame*>(frame))
        url->setTextEncoding(encoding);
}

// An ISO-8859-1 frame becomes Unicode when the text needs it; a Unicode
// frame keeps its encoding, so that its other texts stay as they are.
void MakeRoomFor(const Frame& handle, const String& text, bool unicode)
{
    int encoding = 0;
    // The encoding byte holds for the frame's description and text together, so a change made for
    // one of them re-encodes the other as well; that is why only ISO-8859-1 is ever widened here.
    if (!GetEncoding(handle.frame, encoding) || encoding != String::Latin1)
        return;
    // UTF-8 came with ID3v2.4; a tag saved as an earlier version has to use UTF-16. With `unicode`
    // set the frame is widened even when the text would fit ISO-8859-1.
    if (unicode || !text.isLatin1())
        SetEncoding(handle.frame, handle.saveVersion == 4 ? String::UTF8 : String::UTF16);
}

// `found` tells a frame whose description is empty from a kind that has none; the returned string
// is empty in both cases. HasField uses just the flag, GetText just the string.
String GetDescription(const id3::Frame* frame, bool& found)
{
    found = true;
    if (auto* text = dynamic_cast<const id3::UserTextIdentificationFrame*>(frame))
        return text->description();
    if (auto* comment = dynamic_cast<const id3::CommentsFrame*>(frame))
        return comment->description();
    if (auto* lyrics = dynamic_cast<const id3::UnsynchronizedLyricsFrame*>(frame))
        return lyrics->description();
    if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(frame))
        return picture->description();
    if (auto* url = dynamic_cast<const id3::UserUrlLinkFrame*>(frame))
        return url->description();
    found = false;
    return {};
}

// Returns the raw bytes as the frame holds them, trailing NUL bytes included; GetText strips
// those.
ByteVector GetLanguage(const id3::Frame* frame, bool& found)
{
    found = true;
    if (auto* comment = dynamic_cast<const id3::CommentsFrame*>(frame))
        return comment->language();
    if (auto* lyrics = dynamic_cast<const id3::UnsynchronizedLyricsFrame*>(frame))
        return lyrics->language();
    found = false;
    return {};
}

std::string GetMainText(const id3::Frame* frame, bool& found)
{
    found = true;
    // The first string of a user-defined text frame is its description.
    if (auto* user = dynamic_cast<const id3::UserTextIdentificationFrame*>(frame))
        return JoinFields(user->fieldList(), 1);
    // Has to come after the user-defined kind, which derives from this class: tried first, this
    // cast would match it too and hand out the description as part of the text.
    if (auto* text = dynamic_cast<const id3::TextIdentificationFrame*>(frame))
        return JoinFields(text->fieldList(), 0);
    if (auto* comment = dynamic_cast<const id3::CommentsFrame*>(frame))
        return comment->text().to8Bit(true);
    if (auto* lyrics = dynamic_cast<const id3::UnsynchronizedLyricsFrame*>(frame))
        return lyrics->text().to8Bit(true);
    // Pictures, links, file identifiers and counters end here: they have no main text, though a
    // picture does have a description.
    found = false;
    return {};
}

} // namespace

TagLib::ByteVector FrameData(const std::string& frameName, const TagLib::ByteVector& fields)
{
    TagLib::ByteVector data(frameName.data(), static_cast<unsigned>(frameName.size()));
    // The size counts the fields without the ten header bytes and is synchsafe, seven bits per
    // byte, as ID3v2.4 wants it: 200 becomes 00 00 01 48. The two zero bytes after it are the
    // flags. The name must be four characters long, or the size would land in the wrong place.
    data.append(TagLib::ID3v2::SynchData::fromUInt(fields.size()));
    data.append(TagLib::ByteVector(2, '\0'));
    data.append(fields);
    return data;
}

TagLib::ByteVector CounterBytes(std::uint64_t count)
{
    TagLib::ByteVector bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((count >> shift) & 0xFF);
        // Leading zero bytes are dropped only from the upper four, which leaves the minimum of
        // four. 5 gives 00 00 00 05; 2^32 gives 01 00 00 00 00, where the zeros stay because a
        // byte has already been written.
        if (bytes.isEmpty() && byte == 0 && shift >= 32)
            continue;
        bytes.append(byte);
    }
    return bytes;
}

std::string FrameName(const Frame& frame)
{
    return frame.name;
}

// Answers for the kind of frame, not for its content: an empty description still counts as there.
// The getters return 0 or an empty value for a missing field, so this is the way to tell the two
// apart.
bool HasField(const Frame& handle, FieldID field)
{
    const id3::Frame* frame = handle.frame;
    bool found = false;
    int encoding = 0;
    switch (field) {
    case kFieldTextEncoding:
        return GetEncoding(frame, encoding);
    case kFieldText:
        // The text is built and thrown away; only the flag matters.
        GetMainText(frame, found);
        return found;
    case kFieldUrl:
        // True for user-defined links as well, whose class derives from UrlLinkFrame.
        return dynamic_cast<const id3::UrlLinkFrame*>(frame) != nullptr;
    case kFieldData:
        return dynamic_cast<const id3::AttachedPictureFrame*>(frame) ||
               dynamic_cast<const id3::UniqueFileIdentifierFrame*>(frame);
    case kFieldDescription:
        GetDescription(frame, found);
        return found;
    case kFieldLanguage:
        GetLanguage(frame, found);
        return found;
    case kFieldPictureType:
    case kFieldMimeType:
        return dynamic_cast<const id3::AttachedPictureFrame*>(frame) != nullptr;
    case kFieldCounter:
        return IsCounter(frame);
    case kFieldNone:
        break;
    }
    return false;
}

std::uint64_t GetInteger(const Frame& handle, FieldID field)
{
    const id3::Frame* frame = handle.frame;
    int encoding = 0;
    switch (field) {
    case kFieldTextEncoding:
        // An encoding byte above 0x7F can arrive as a negative number; the cast brings it back to
        // 0 to 255, so -1 reads as 255.
        return GetEncoding(frame, encoding) ? static_cast<std::uint8_t>(encoding) : 0;
    case kFieldPictureType:
        if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(frame))
            // The type is one byte of the frame; TagLib keeps it as a signed char.
            return static_cast<std::uint8_t>(picture->type());
        return 0;
    case kFieldCounter:
        return IsCounter(frame) ? CounterValue(static_cast<const id3::UnknownFrame*>(frame)->data()) : 0;
    default:
        return 0;
    }
}

std::string GetText(const Frame& handle, FieldID field)
{
    const id3::Frame* frame = handle.frame;
    bool found = false;
    switch (field) {
    case kFieldText:
        return GetMainText(frame, found);
    case kFieldUrl:
        if (auto* url = dynamic_cast<const id3::UrlLinkFrame*>(frame))
            return url->url().to8Bit(true);
        return {};
    case kFieldDescription:
        return GetDescription(frame, found).to8Bit(true);
    case kFieldLanguage: {
        // Unset languages are often three NUL bytes.
        ByteVector language = GetLanguage(frame, found);
        // Undoes the padding that SetText adds: "de" and a NUL reads as "de", three NUL bytes read
        // as an empty text. The size is tested first because the loop may use up the whole vector.
        while (!language.isEmpty() && language[language.size() - 1] == '\0')
            language.resize(language.size() - 1);
        return FromLatin1(language);
    }
    case kFieldMimeType:
        if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(frame))
            return picture->mimeType().to8Bit(true);
        return {};
    default:
        return {};
    }
}

ByteString GetBinary(const Frame& handle, FieldID field)
{
    if (field != kFieldData)
        return {};
    ByteVector data;
    if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(handle.frame))
        data = picture->picture();
    else if (auto* identifier = dynamic_cast<const id3::UniqueFileIdentifierFrame*>(handle.frame))
        data = identifier->identifier();
    // Through the const view: a non-const begin() would first copy the data
    // that the vector shares with the frame.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(std::as_const(data).data());
    // The caller gets its own copy, so it stays valid when the frame is changed or deleted.
    return ByteString(bytes, bytes + data.size());
}

// A field that this frame kind lacks, or that is no number, is ignored without an error; callers
// who need to know ask HasField.
void SetInteger(Frame& handle, FieldID field, std::uint64_t value)
{
    id3::Frame* frame = handle.frame;
    switch (field) {
    // UTF8 is 3, the highest encoding byte that ID3v2 defines. TagLib's next value, UTF16LE, has
    // no such byte, so from 4 on the frame keeps the encoding it has.
    case kFieldTextEncoding:
        if (value <= static_cast<std::uint64_t>(String::UTF8))
            SetEncoding(frame, static_cast<String::Type>(value));
        break;
    // The type is a single byte in the frame, so only the low eight bits count: 259 is stored as
    // 3.
    case kFieldPictureType:
        if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(frame))
            picture->setType(static_cast<id3::AttachedPictureFrame::Type>(value & 0xFF));
        break;
    // TagLib's setData parses a whole frame, header included, so the bare counter bytes are
    // wrapped by FrameData first.
    case kFieldCounter:
        if (IsCounter(frame))
            frame->setData(FrameData("PCNT", CounterBytes(value)));
        break;
    default:
        break;
    }
}

void SetText(Frame& handle, FieldID field, const std::string& text, bool unicode)
{
    id3::Frame* frame = handle.frame;
    const String value = FromClientText(text);
    switch (field) {
    case kFieldText:
        // Checked before MakeRoomFor, which would otherwise change the encoding of a frame that
        // has an encoding but no main text, such as a picture.
        if (!HasField(handle, kFieldText))
            return;
        MakeRoomFor(handle, value, unicode);
        // The user-defined kind comes first because its own setText keeps the description as
        // string 0; through the base class the client's first string would take that place.
        if (auto* user = dynamic_cast<id3::UserTextIdentificationFrame*>(frame))
            user->setText(SplitFields(text));
        else if (auto* textFrame = dynamic_cast<id3::TextIdentificationFrame*>(frame))
            textFrame->setText(SplitFields(text));
        else
            frame->setText(value);
        break;
    case kFieldDescription:
        // A plain text frame has an encoding but no description, so it must leave here before
        // MakeRoomFor touches it.
        if (!HasField(handle, kFieldDescription))
            return;
        MakeRoomFor(handle, value, unicode);
        if (auto* user = dynamic_cast<id3::UserTextIdentificationFrame*>(frame))
            user->setDescription(value);
        else if (auto* comment = dynamic_cast<id3::CommentsFrame*>(frame))
            comment->setDescription(value);
        else if (auto* lyrics = dynamic_cast<id3::UnsynchronizedLyricsFrame*>(frame))
            lyrics->setDescription(value);
        else if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(frame))
            picture->setDescription(value);
        else if (auto* url = dynamic_cast<id3::UserUrlLinkFrame*>(frame))
            url->setDescription(value);
        break;
    case kFieldUrl:
        if (auto* url = dynamic_cast<id3::UrlLinkFrame*>(frame))
            url->setUrl(Latin1Only(text));
        break;
    case kFieldMimeType:
        if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(frame))
            picture->setMimeType(Latin1Only(text));
        break;
    case kFieldLanguage: {
        // Three bytes by format; a shorter code is padded with NUL bytes.
        ByteVector language = Latin1Only(text).data(String::Latin1);
        // A longer code is cut as well: "engl" is stored as "eng", and an empty text becomes three
        // NUL bytes.
        language.resize(3, '\0');
        if (auto* comment = dynamic_cast<id3::CommentsFrame*>(frame))
            comment->setLanguage(language);
        else if (auto* lyrics = dynamic_cast<id3::UnsynchronizedLyricsFrame*>(frame))
            lyrics->setLanguage(language);
        break;
    }
    default:
        break;
    }
}

// Replaces only the picture's bytes or the identifier; the MIME type, picture type and
// description, or the identifier's owner, stay as they were. Other fields and frame kinds are
// ignored.
void SetBinary(Frame& handle, FieldID field, const ByteString& data)
{
    if (field != kFieldData)
        return;
    const ByteVector bytes(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()));
    if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(handle.frame))
        picture->setPicture(bytes);
    else if (auto* identifier = dynamic_cast<id3::UniqueFileIdentifierFrame*>(handle.frame))
        identifier->setIdentifier(bytes);
}

} // namespace kestrel::engine
