/*
 * Reads and edits the ID3v2 frames of an MPEG file through TagLib. A LinkedTag opens the file and
 * hands out Frame handles, from Frames for what the tag holds and from NewFrame for additions. The
 * free functions then find a field by probing the dynamic class of the TagLib frame behind the
 * handle. Field writes and AddFrame change memory alone: Update puts them into the file, while
 * Strip cuts a tag out at once. Handles and new frames live in the link's Impl, so none may be
 * used after the LinkedTag is gone.
 */
#include "frames/TagEngine.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/tfilestream.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include "frames/TagEngineFrameFactory.h"
#include "tag/Latin1.h"

namespace kestrel::engine {

// A handle that owns nothing: copying or dropping it leaves the TagLib frame as it is.
class Frame {
public:
    // Owned by the tag or, between NewFrame and AddFrame, by Impl::unattached. RemoveFrame sets it
    // to null.
    TagLib::ID3v2::Frame* frame = nullptr;
    // Copied from Impl when the handle is made; MakeRoomFor picks the Unicode encoding by it.
    unsigned saveVersion = 3; // the ID3v2 version that the tag is written in
    // May differ from frame->frameID(): a TDRC frame of a 2.4 tag carries "TYER" here, and a TYER
    // frame beside it an empty name.
    std::string name;         // the id that the frame crosses the boundary with
};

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
        // The index is already incremented here, so the first kept string has index first + 1 and
        // gets no separator. With first = 1, the strings "desc", "a", "b" give "a", NUL, "b".
        if (index > first + 1)
            joined.push_back('\0');
        joined += field.to8Bit(true);
    }
    return joined;
}

// The reverse of JoinFields. There is at least one field in the result: an empty text gives one
// empty string, and a text that ends in NUL gives an empty last string.
TagLib::StringList SplitFields(const std::string& text)
{
    TagLib::StringList fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        // For the last piece end is npos, and npos - start is still at least the length that is
        // left, so substr takes the rest of the text.
        fields.append(FromClientText(text.substr(start, end - start)));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// For the fields that are ISO-8859-1 whatever encoding byte the frame has. String::Latin1 makes
// TagLib read each converted byte as one character.
String Latin1Only(const std::string& utf8)
{
    return String(latin1::FromUtf8(utf8), String::Latin1);
}

std::string FromLatin1(const ByteVector& bytes)
{
    // The size is passed along, so a NUL byte inside the data does not end the text early.
    return latin1::ToUtf8(std::string(bytes.data(), bytes.size()));
}

// Both tests matter: the class makes the static_cast in GetInteger valid, and the id keeps out
// other frames that TagLib holds as UnknownFrame.
bool IsCounter(const id3::Frame* frame)
{
    return frame->frameID() == "PCNT" && dynamic_cast<const id3::UnknownFrame*>(frame);
}

// The complete data of a frame of our own making: an ID3v2.4 header
// (TagLib parses new frames as 2.4) and the fields.
ByteVector FrameData(const std::string& frameName, const ByteVector& fields)
{
    ByteVector data(frameName.data(), static_cast<unsigned>(frameName.size()));
    // The 2.4 header stores the size with seven bits in each byte: 200 becomes 00 00 01 48, since
    // 1 * 128 + 72 = 200.
    data.append(id3::SynchData::fromUInt(fields.size()));
    // The two flag bytes, all clear; they complete the ten-byte header.
    data.append(ByteVector(2, '\0'));
    data.append(fields);
    return data;
}

// A play counter holds at least four bytes, big-endian.
ByteVector CounterBytes(std::uint64_t count)
{
    ByteVector bytes;
    for (int shift = 56; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((count >> shift) & 0xFF);
        // Leading zero bytes are dropped only above the low four, and a zero after the first kept
        // byte stays. So 300 gives 00 00 01 2C, and 2^32 gives 01 00 00 00 00.
        if (bytes.isEmpty() && byte == 0 && shift >= 32)
            continue;
        bytes.append(byte);
    }
    return bytes;
}

// Takes a counter of whatever length; no bytes at all give 0.
std::uint64_t CounterValue(const ByteVector& bytes)
{
    std::uint64_t count = 0;
    for (const char byte : bytes) {
        // Another shift would push set bits out at the top, so a count too large for 64 bits stops
        // at the maximum. Eight FF bytes still pass exactly; a ninth byte after a nonzero first
        // one saturates.
        if (count > (std::numeric_limits<std::uint64_t>::max() >> 8))
            return std::numeric_limits<std::uint64_t>::max();
        // char may be signed: without the cast a byte such as 0xFF would be sign-extended and
        // overwrite the higher bytes.
        count = (count << 8) | static_cast<std::uint8_t>(byte);
    }
    return count;
}

// The text encoding byte of the frame kinds that have one. TagLib keeps
// the byte as it found it, so it is no valid String::Type in every file.
bool GetEncoding(const id3::Frame* frame, int& encoding)
{
    // This also covers user-defined text frames, which derive from TextIdentificationFrame. Of the
    // link frames only the user-defined kind has an encoding byte.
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

// Handles the same frame kinds as GetEncoding, and the two lists must stay in step. TagLib holds
// the texts decoded, so this only decides how they are encoded when the frame is next rendered.
// Other kinds are left alone.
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
    // Frames without an encoding byte stop here, as do those already in another encoding.
    if (!GetEncoding(handle.frame, encoding) || encoding != String::Latin1)
        return;
    // UTF-8 is an encoding of ID3v2.4 only, so a 2.3 tag has to take UTF-16. A text like "é" fits
    // ISO-8859-1 and changes nothing unless unicode is set.
    if (unicode || !text.isLatin1())
        SetEncoding(handle.frame, handle.saveVersion == 4 ? String::UTF8 : String::UTF16);
}

// The found flag tells a frame without a description from one whose description is empty; HasField
// uses that flag and ignores the text.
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

// Returns the language bytes as the frame holds them, NUL padding included; GetText trims them.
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

// The user-defined text frame must be tested before its base class, whose cast would succeed too
// and join the description into the text.
std::string GetMainText(const id3::Frame* frame, bool& found)
{
    found = true;
    // The first string of a user-defined text frame is its description.
    if (auto* user = dynamic_cast<const id3::UserTextIdentificationFrame*>(frame))
        return JoinFields(user->fieldList(), 1);
    if (auto* text = dynamic_cast<const id3::TextIdentificationFrame*>(frame))
        return JoinFields(text->fieldList(), 0);
    if (auto* comment = dynamic_cast<const id3::CommentsFrame*>(frame))
        return comment->text().to8Bit(true);
    if (auto* lyrics = dynamic_cast<const id3::UnsynchronizedLyricsFrame*>(frame))
        return lyrics->text().to8Bit(true);
    found = false;
    return {};
}

} // namespace

std::string FrameName(const Frame& frame)
{
    return frame.name;
}

// Answers by the frame's class, not its content: a field that is present but empty still counts.
// SetText relies on this before it touches a frame's encoding.
bool HasField(const Frame& handle, FieldID field)
{
    const id3::Frame* frame = handle.frame;
    bool found = false;
    int encoding = 0;
    switch (field) {
    case kFieldTextEncoding:
        return GetEncoding(frame, encoding);
    case kFieldText:
        GetMainText(frame, found);
        return found;
    case kFieldUrl:
        // UserUrlLinkFrame derives from UrlLinkFrame, so a WXXX frame has both a URL and a
        // description.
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
        // An encoding byte above 127 can arrive as a negative number; the cast brings it back to 0
        // to 255 instead of letting it widen to a huge unsigned value.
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
        // The found flag is not needed here: a frame without a description gives an empty string,
        // which is the answer for a missing field.
        return GetDescription(frame, found).to8Bit(true);
    case kFieldLanguage: {
        // Unset languages are often three NUL bytes.
        ByteVector language = GetLanguage(frame, found);
        // Undoes the padding that SetText adds: "de" and a NUL come back as "de", three NUL bytes
        // as an empty text.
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
    // Stays empty for other frame kinds, which then give an empty result.
    ByteVector data;
    if (auto* picture = dynamic_cast<const id3::AttachedPictureFrame*>(handle.frame))
        data = picture->picture();
    else if (auto* identifier = dynamic_cast<const id3::UniqueFileIdentifierFrame*>(handle.frame))
        data = identifier->identifier();
    // Through the const view: a non-const begin() would first copy the data
    // that the vector shares with the frame.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(std::as_const(data).data());
    return ByteString(bytes, bytes + data.size());
}

void SetInteger(Frame& handle, FieldID field, std::uint64_t value)
{
    id3::Frame* frame = handle.frame;
    switch (field) {
    case kFieldTextEncoding:
        // Only 0 to 3 are ID3v2 encodings, and larger values are ignored. TagLib's enum goes on
        // with a little-endian UTF-16 type that has no number in the format.
        if (value <= static_cast<std::uint64_t>(String::UTF8))
            SetEncoding(frame, static_cast<String::Type>(value));
        break;
    case kFieldPictureType:
        if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(frame))
            picture->setType(static_cast<id3::AttachedPictureFrame::Type>(value & 0xFF));
        break;
    case kFieldCounter:
        // The new value goes in as a complete frame, header included, because setData parses its
        // argument from the header on.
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
    // The whole text as one string, for the encoding check and for the frames that hold a single
    // text. Text frames split the raw text instead.
    const String value = FromClientText(text);
    switch (field) {
    case kFieldText:
        // Checked before MakeRoomFor, which would otherwise change the encoding of a frame that
        // cannot take the text: a picture frame has an encoding byte but no main text.
        if (!HasField(handle, kFieldText))
            return;
        MakeRoomFor(handle, value, unicode);
        // The user-defined kind comes first: its own setText puts the description back in front of
        // the strings, while the base class version would replace the whole list, description
        // included.
        if (auto* user = dynamic_cast<id3::UserTextIdentificationFrame*>(frame))
            user->setText(SplitFields(text));
        else if (auto* textFrame = dynamic_cast<id3::TextIdentificationFrame*>(frame))
            textFrame->setText(SplitFields(text));
        else
            frame->setText(value);
        break;
    case kFieldDescription:
        // The same guard as for the text: a plain text frame has an encoding byte but no
        // description, and must keep its encoding.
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
        // No MakeRoomFor here: a URL is ISO-8859-1 even in a WXXX frame, whose encoding byte
        // covers only the description.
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
        // Longer codes are cut as well: "engl" becomes "eng".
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

void SetBinary(Frame& handle, FieldID field, const ByteString& data)
{
    if (field != kFieldData)
        return;
    // The ByteVector copies the bytes, so the frame does not depend on the caller's data
    // afterwards.
    const ByteVector bytes(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()));
    if (auto* picture = dynamic_cast<id3::AttachedPictureFrame*>(handle.frame))
        picture->setPicture(bytes);
    else if (auto* identifier = dynamic_cast<id3::UniqueFileIdentifierFrame*>(handle.frame))
        identifier->setIdentifier(bytes);
}

struct LinkedTag::Impl {
    // A read opens the file read-only: a file opened for writing reports a
    // write when it is closed, which wakes every watcher of a music folder.
    Impl(const std::string& fileName, bool forWriting)
        : stream(fileName.c_str(), !forWriting), file(&stream, &KeepFramesFactory::Instance(), false)
    {
        if (hasTag()) {
            RestoreGenreFrames(*file.ID3v2Tag());
            KeepFlaggedKnownFrames(*file.ID3v2Tag());
            // All else, an ID3v2.2 tag or a file without a tag included, keeps the default 3. This
            // is settled before the first handle is made, because handles copy the version.
            if (file.ID3v2Tag()->header()->majorVersion() == 4)
                saveVersion = 4;
        }
    }

    // Tells of a tag in the file on disk. A tag that AddFrame has just made in memory does not
    // count, which is why writeV23KeepingFrames asks for the tag object and for hasID3v2Tag
    // separately.
    bool hasTag() { return file.isOpen() && file.hasID3v2Tag() && file.ID3v2Tag(); }

    // Makes a new handle at each call, so calling Frames twice gives two handles for one frame,
    // and RemoveFrame clears only the one it is given.
    Frame* handle(id3::Frame* frame, std::string name)
    {
        handles.push_back(Frame{frame, saveVersion, std::move(name)});
        return &handles.back();
    }

    // An ID3v2.4 tag holds the year in its recording time TDRC, which then
    // crosses as "TYER". A TYER frame there (no 2.4 frame, though some
    // taggers write one) is the year only in a tag without TDRC, else a
    // frame of no known kind, kept as it is.
    std::string nameOf(const id3::Frame& frame, bool holdsRecordingTime) const
    {
        const ByteVector id = frame.frameID();
        if (saveVersion == 4 && id == kRecordingTime)
            return kYear;
        // The caller looks for TDRC in the whole tag first, so the result does not depend on which
        // of the two frames comes first.
        if (saveVersion == 4 && id == kYear && holdsRecordingTime)
            return {};
        return std::string(id.data(), id.size());
    }

    static constexpr const char* kYear = "TYER";
    static constexpr const char* kRecordingTime = "TDRC";

    // Checked before the tag is written over or cut out: a header that
    // declares more bytes than the file holds would take all of it along.
    bool declaredTagFits()
    {
        // A file without a tag passes, as there is nothing to replace.
        return !hasTag() || file.ID3v2Tag()->header()->completeTagSize() <= static_cast<unsigned long>(file.length());
    }

    // An ID3v2.3 tag with genre frames or frames that 2.3 lacks, at the
    // start of the file or new, is rendered here and written over the old one; false leaves the
    // writing to TagLib.
    bool writeV23KeepingFrames()
    {
        id3::Tag* tag = file.ID3v2Tag();
        // The tag may also be one that exists only in memory, made by AddFrame; it is then
        // inserted as new.
        if (saveVersion != 3 || !tag)
            return false;
        if (!HoldsFramesV23Changes(*tag))
            return false;
        if (file.hasID3v2Tag()) {
            // The insertion below replaces bytes from offset 0, so the old tag has to begin there.
            // TagLib can also find a tag further into the file, and that case is left to its own
            // writer.
            file.seek(0);
            if (file.readBlock(3) != id3::Header::fileIdentifier())
                return false;
        }
        // The size of the tag in the file, before the rendering sets the new one.
        const unsigned long replaced = file.hasID3v2Tag() ? tag->header()->completeTagSize() : 0;
        // With replaced at 0 the new tag goes in front of the existing bytes; otherwise it takes
        // the place of the old tag, and what follows moves if the sizes differ.
        file.insert(RenderV23KeepingFrames(*tag), 0, replaced);
        return true;
    }

    // The common gate of Strip and Update, passed before either changes the file. Gives 0 or the
    // error number to return.
    std::int32_t writable()
    {
        if (!file.isOpen())
            return kPathFileAccessError;
        // True for a link opened for reading, and also when TagLib fell back to reading because
        // the file could not be opened for writing.
        if (file.readOnly())
            return kPermissionDenied;
        if (!declaredTagFits())
            return kInvalidArgument;
        return 0;
    }

    // Must stay declared before file, which is constructed with its address and has to be
    // destroyed first.
    TagLib::FileStream stream;
    TagLib::MPEG::File file;
    unsigned saveVersion = 3;
    std::deque<Frame> handles; // a deque keeps handed-out handles in place
    // Owns the frames of NewFrame until AddFrame passes them to the tag; those never added are
    // freed with the link.
    std::vector<std::unique_ptr<id3::Frame>> unattached;
};

// A file that cannot be opened is not reported here: the readers then behave as if there were no
// tag, and Update returns kPathFileAccessError.
LinkedTag::LinkedTag(const std::string& fileName, bool forWriting) : impl_(std::make_unique<Impl>(fileName, forWriting))
{
}

// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
LinkedTag::~LinkedTag() = default;

std::int32_t LinkedTag::TagSize() const
{
    if (!impl_->hasTag())
        return 0;
    return static_cast<std::int32_t>(impl_->file.ID3v2Tag()->header()->completeTagSize());
}

bool LinkedTag::HasTagType(std::int32_t tagTypes) const
{
    if (!impl_->file.isOpen())
        return false;
    // The bits are tested independently, so 3 asks for either tag; other bits match nothing.
    return ((tagTypes & 1) && impl_->file.hasID3v1Tag()) || ((tagTypes & 2) && impl_->hasTag());
}

std::int32_t LinkedTag::Strip(std::int32_t tagType)
{
    // Takes exactly one tag type: a combined value such as 3 removes nothing and returns 0.
    if (tagType != 1 && tagType != 2)
        return 0;
    // Comes before the check for writing, so a tag that is not there counts as success even on a
    // read-only link.
    if (!HasTagType(tagType))
        return 0;
    if (const std::int32_t error = impl_->writable())
        return error;
    const int tags = tagType == 1 ? TagLib::MPEG::File::ID3v1 : TagLib::MPEG::File::ID3v2;
    // Writes to the file at once, without Update. TagLib also frees the stripped tag, so handles
    // to frames of a stripped ID3v2 tag must not be used any more.
    return impl_->file.strip(tags) ? 0 : kDeviceIOError;
}

std::size_t LinkedTag::NumFrames() const
{
    // Frames from NewFrame are not counted before AddFrame.
    return impl_->hasTag() ? impl_->file.ID3v2Tag()->frameList().size() : 0;
}

std::vector<Frame*> LinkedTag::Frames()
{
    std::vector<Frame*> frames;
    if (!impl_->hasTag())
        return frames;
    const id3::Tag& tag = *impl_->file.ID3v2Tag();
    // Found once for the whole tag, since nameOf must know of a TDRC frame even when it comes
    // after the TYER frame.
    const bool holdsRecordingTime = !tag.frameList(Impl::kRecordingTime).isEmpty();
    for (id3::Frame* frame : tag.frameList())
        frames.push_back(impl_->handle(frame, impl_->nameOf(*frame, holdsRecordingTime)));
    return frames;
}

void LinkedTag::RemoveFrame(Frame& frame)
{
    if (!frame.frame || !impl_->hasTag())
        return;
    // The second argument makes TagLib delete the frame as well, so the pointer is cleared next
    // and a repeated call returns early. Pass only frames that are in the tag: one not yet added
    // still belongs to the unattached list.
    impl_->file.ID3v2Tag()->removeFrame(frame.frame, true);
    frame.frame = nullptr;
}

Frame* LinkedTag::NewFrame(const std::string& name)
{
    // The frame header has room for exactly four id bytes, and FrameData relies on that length.
    if (name.size() != 4)
        return nullptr;
    // The year of an ID3v2.4 tag is its recording time.
    const std::string frameName = impl_->saveVersion == 4 && name == Impl::kYear ? Impl::kRecordingTime : name;
    std::unique_ptr<id3::Frame> frame;
    // The exact ids must come before the tests of the first letter, or "TXXX" and "TCON" would
    // become plain text frames and "WXXX" a plain link. Kinds with an encoding start in
    // ISO-8859-1, which SetText raises when a text needs it. The link and counter frames are
    // parsed from a built header, the counter starting at 0.
    if (frameName == "APIC")
        frame = std::make_unique<id3::AttachedPictureFrame>();
    else if (frameName == "COMM")
        frame = std::make_unique<id3::CommentsFrame>(String::Latin1);
    else if (frameName == "USLT")
        frame = std::make_unique<id3::UnsynchronizedLyricsFrame>(String::Latin1);
    else if (frameName == "TXXX")
        frame = std::make_unique<id3::UserTextIdentificationFrame>(String::Latin1);
    else if (frameName == "TCON")
        frame = std::make_unique<GenreFrame>(ByteVector("TCON"), String::Latin1);
    else if (frameName[0] == 'T')
        frame = std::make_unique<id3::TextIdentificationFrame>(ByteVector(frameName.c_str()), String::Latin1);
    else if (frameName == "WXXX")
        frame = std::make_unique<id3::UserUrlLinkFrame>(String::Latin1);
    else if (frameName[0] == 'W')
        frame = std::make_unique<id3::UrlLinkFrame>(FrameData(frameName, ByteVector()));
    else if (frameName == "UFID")
        frame = std::make_unique<id3::UniqueFileIdentifierFrame>(String(), ByteVector());
    else if (frameName == "PCNT")
        frame = std::make_unique<id3::UnknownFrame>(FrameData(frameName, CounterBytes(0)));
    else
        return nullptr;
    impl_->unattached.push_back(std::move(frame));
    // Carries the name that was asked for: "TYER" in a 2.4 tag gives a TDRC frame whose handle
    // still says "TYER". The pointer stays good when the vector grows, as only the owning pointers
    // move.
    return impl_->handle(impl_->unattached.back().get(), name);
}

void LinkedTag::AddFrame(Frame& frame)
{
    auto& unattached = impl_->unattached;
    // Looked up by address, so a second call with the same handle, or one with a frame already in
    // the tag, finds nothing and does nothing.
    const auto it = std::find_if(unattached.begin(), unattached.end(),
                                 [&](const std::unique_ptr<id3::Frame>& f) { return f.get() == frame.frame; });
    if (it == unattached.end() || !impl_->file.isOpen())
        return;
    // ID3v2Tag(true) makes the tag of a file that has none.
    impl_->file.ID3v2Tag(true)->addFrame(it->release());
    // Only after release has handed the frame to the tag; erasing the entry earlier would delete
    // the frame.
    unattached.erase(it);
}

std::int32_t LinkedTag::Update()
{
    if (const std::int32_t error = impl_->writable())
        return error;
    // Refused rather than written with frames that would come out damaged.
    if (impl_->hasTag() && HoldsUnwritableFrames(*impl_->file.ID3v2Tag()))
        return kInvalidArgument;
    // False here means that nothing has been written yet, and the normal save below takes over.
    if (impl_->writeV23KeepingFrames())
        return 0;
    const auto version = impl_->saveVersion == 4 ? id3::v4 : id3::v3;
    // StripNone leaves the other tags in the file, and DoNotDuplicate keeps TagLib from copying
    // values between the ID3v1 and ID3v2 tags.
    if (!impl_->file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate))
        return kDeviceIOError;
    return 0;
}

} // namespace kestrel::engine
