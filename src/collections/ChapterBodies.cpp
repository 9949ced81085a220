#include "collections/ChaptersV2State.h"

#include <kestrel/Error.h>

#include "core/Latin1.h"
#include "id3v2/EmbeddedFrames.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace kestrel::chapters {

namespace {

using id3v2::FrameBody;

// The embedded frames that a chapter's fields stand for, by id.
constexpr std::array<std::string_view, 4> kShownIDs = {"TIT2", "TIT3", "WXXX", "APIC"};

bool IsShown(const std::string& id)
{
    return std::find(kShownIDs.begin(), kShownIDs.end(), id) != kShownIDs.end();
}

// ISO-8859-1 where it holds the text (every reader takes it), else the
// version's Unicode encoding that players read most widely.
std::uint8_t EncodingFor(const std::string& text, std::uint8_t major)
{
    if (latin1::Fits(text))
        return id3v2::kLatin1;
    return major == 4 ? id3v2::kUtf8 : id3v2::kUtf16;
}

void AppendFrame(ByteString& out, const std::string& id, const FrameBody& body, std::uint8_t major)
{
    const ByteString content = id3v2::RenderBody(*id3v2::LayoutFor(id), body, major);
    const std::optional<ByteString> header =
        content.size() <= 0xFFFFFFFF
            ? id3v2::RenderFrameHeader({id, static_cast<std::uint32_t>(content.size()), 0}, major)
            : std::nullopt;
    // A chapter that cannot hold its image is no chapter to write without it.
    if (!header)
        throw Error(kOverflow, "Overflow: the chapter's " + id + " frame is too large for its header");
    out.insert(out.end(), header->begin(), header->end());
    out.insert(out.end(), content.begin(), content.end());
}

// A shown kind's frame anew from the fields; nothing where its field is empty.
void AppendShownFrame(ByteString& out, const std::string& id, const ChapterFields& fields, std::uint8_t major)
{
    FrameBody body;
    if (id == "TIT2" || id == "TIT3") {
        const std::string& value = id == "TIT2" ? fields.title : fields.subtitle;
        if (value.empty())
            return;
        body.encoding = EncodingFor(value, major);
        body.texts = {value};
    } else if (id == "WXXX") {
        if (fields.url.empty())
            return;
        body.encoding = EncodingFor(fields.urlDescription, major);
        body.description = fields.urlDescription;
        body.url = fields.url;
    } else {
        if (fields.picture.empty())
            return;
        body.encoding = EncodingFor(fields.pictureDescription, major);
        body.mimeType = fields.pictureMIMEType;
        body.pictureType = fields.pictureType;
        body.description = fields.pictureDescription;
        body.data = fields.picture;
    }
    AppendFrame(out, id, body, major);
}

// Whether the field of a shown kind still holds what the frame read gave.
bool SameField(const std::string& id, const ChapterFields& now, const ChapterFields& read)
{
    if (id == "TIT2")
        return now.title == read.title;
    if (id == "TIT3")
        return now.subtitle == read.subtitle;
    if (id == "WXXX")
        return now.url == read.url;
    return now.picture == read.picture && now.pictureMIMEType == read.pictureMIMEType;
}

// The frame's bytes as read (header and content), made fit for the version.
ByteString FrameAsRead(const ByteString& embedded, const id3v2::EmbeddedFrame& frame, std::uint8_t from,
                       std::uint8_t to)
{
    const std::size_t headerSize = id3v2::FrameHeaderSize(from);
    const auto begin = static_cast<std::size_t>(frame.content.data() - embedded.data()) - headerSize;
    return id3v2::EmbeddedFramesFor(std::span(embedded).subspan(begin, headerSize + frame.content.size()), from, to);
}

} // namespace

std::uint32_t ChapterNumber(double number)
{
    if (!(number >= 0 && number <= 4294967295.0) || number != std::floor(number))
        throw Error(kInvalidArgument, "Invalid argument: a chapter's times and offsets are whole numbers from 0 to "
                                      "4294967295");
    return static_cast<std::uint32_t>(number);
}

ByteString EmbeddedChapterFrames(const ChapterFields& fields, const ByteString& read, std::uint8_t from,
                                 std::uint8_t to)
{
    // The first frame read of a shown kind is its field: written back as
    // read while the field holds what it gave, else anew from the field.
    // Every other frame read (a chapter's own notes: TXXX, a second link)
    // follows as read.
    const ChapterFields readFields = ReadChapterFields(read, from);
    std::array<std::optional<ByteString>, kShownIDs.size()> asRead;
    ByteString others;
    for (const id3v2::EmbeddedFrame& frame : id3v2::ParseEmbeddedFrames(read, from)) {
        const std::string id = id3v2::TrimmedFrameID(frame.header.id);
        const auto kind = std::find(kShownIDs.begin(), kShownIDs.end(), id);
        ByteString bytes = FrameAsRead(read, frame, from, to);
        if (kind != kShownIDs.end() && !asRead[static_cast<std::size_t>(kind - kShownIDs.begin())])
            asRead[static_cast<std::size_t>(kind - kShownIDs.begin())] = std::move(bytes);
        else
            others.insert(others.end(), bytes.begin(), bytes.end());
    }
    ByteString embedded;
    for (std::size_t i = 0; i < kShownIDs.size(); ++i) {
        const std::string id(kShownIDs[i]);
        if (asRead[i] && SameField(id, fields, readFields))
            embedded.insert(embedded.end(), asRead[i]->begin(), asRead[i]->end());
        else
            AppendShownFrame(embedded, id, fields, to);
    }
    embedded.insert(embedded.end(), others.begin(), others.end());
    return embedded;
}

ChapterFields ReadChapterFields(const ByteString& embedded, std::uint8_t major)
{
    ChapterFields fields;
    std::vector<std::string> seen;
    for (const id3v2::EmbeddedFrame& frame : id3v2::ParseEmbeddedFrames(embedded, major)) {
        const std::string id = id3v2::TrimmedFrameID(frame.header.id);
        // As OtherFrames counts them: the first of a kind is the field, read or not.
        if (!IsShown(id) || std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        if (!frame.body)
            continue;
        const FrameBody& body = *frame.body;
        std::string joined;
        for (const std::string& text : body.texts)
            joined += (joined.empty() ? "" : "/") + text;
        if (id == "TIT2")
            fields.title = joined;
        else if (id == "TIT3")
            fields.subtitle = joined;
        else if (id == "WXXX") {
            fields.url = body.url;
            fields.urlDescription = body.description;
        } else {
            fields.picture = body.data;
            fields.pictureMIMEType = body.mimeType;
            fields.pictureDescription = body.description;
            fields.pictureType = body.pictureType;
        }
    }
    return fields;
}

} // namespace kestrel::chapters

namespace kestrel {

ByteString ChaptersV2::State::RenderChapterBody(const ChapterV2::State& chapter, std::uint8_t major)
{
    id3v2::FrameBody body;
    body.elementId = chapter.msElementID;
    body.chapterTimes = chapter.mTimes;
    body.embedded = chapters::EmbeddedChapterFrames(chapter.mFields, chapter.mEmbedded, chapter.mMajor, major);
    return id3v2::RenderBody(*id3v2::LayoutFor("CHAP"), body, major);
}

ByteString ChaptersV2::State::RenderTocBody(const TableOfContentsV2::State& toc,
                                            const std::vector<std::string>& children, std::uint8_t major)
{
    id3v2::FrameBody body;
    body.elementId = toc.msElementID;
    // Bit 1 marks the top level, bit 0 ordered entries.
    body.tocFlags = static_cast<std::uint8_t>((toc.mbTopLevel ? 2 : 0) | (toc.mbOrdered ? 1 : 0));
    body.childIds = children;
    body.embedded = id3v2::EmbeddedFramesFor(toc.mEmbedded, toc.mMajor, major);
    return id3v2::RenderBody(*id3v2::LayoutFor("CTOC"), body, major);
}

} // namespace kestrel
