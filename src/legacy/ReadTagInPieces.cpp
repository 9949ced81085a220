#include "legacy/ReadTagInPieces.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "id3v2/FrameBody.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/TagHeader.h"
#include "io/PosixFile.h"
#include "io/UnchangedFileRange.h"

namespace kestrel::engine {

namespace {

// Frames smaller than this are read with the rest: a second open costs more
// than their bytes.
constexpr std::uint32_t kLeftFrom = 16 * 1024;
// The fields before the data (MIME type, description, file name) must end
// within this many bytes; a frame whose fields run longer is read whole.
constexpr std::size_t kFieldsRead = 4096;

// The layout of a frame whose data may stay in the file; nullptr for others.
const id3v2::FrameLayout* DeferrableLayout(const std::string& id, std::uint8_t major)
{
    struct Kind {
        std::string_view id;
        std::string_view layout;
    };
    // ID3v2.2 names the same frames with three letters.
    constexpr std::array<Kind, 4> kKinds = {{{"APIC", "APIC"}, {"GEOB", "GEOB"}, {"PIC", "PIC"}, {"GEO", "GEOB"}}};
    for (const Kind& kind : kKinds)
        if (kind.id == id && (kind.id.size() == 3) == (major == 2))
            return id3v2::LayoutFor(kind.layout);
    return nullptr;
}

bool PlainContent(std::uint16_t flags, std::uint8_t major)
{
    const id3v2::FrameFlags f = id3v2::FlagsOf(flags, major);
    return !f.compressed && !f.encrypted && !f.grouped && !f.unsynchronised && !f.lengthField && !f.dataLengthIndicator;
}

bool AllZero(const ByteString& bytes, std::size_t from)
{
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                       [](std::uint8_t b) { return b == 0; });
}

// Appends `count` bytes at `offset` of the file; false when it ends first.
bool Append(const PosixFile& file, std::int64_t offset, std::size_t count, ByteString& out)
{
    const std::size_t at = out.size();
    out.resize(at + count);
    return file.readAt(offset, out.data() + at, count) == count;
}

} // namespace

std::optional<TagInPieces> ReadTagInPieces(const PosixFile& file, const std::string& name)
{
    const std::int64_t fileSize = file.size();
    struct stat status {};
    if (const struct stat* opened = file.openStatus())
        status = *opened;
    else if (::fstat(file.fd(), &status) != 0)
        return std::nullopt;
    const modID3::FileIdentity identity = modID3::IdentityOf(status);

    TagInPieces pieces;
    pieces.bytes = std::make_shared<ByteString>();
    ByteString& out = *pieces.bytes;
    if (!Append(file, 0, id3v2::TagHeader::kSize, out))
        return std::nullopt;
    const id3v2::ParsedHeader parsed = id3v2::ParseTagHeader(out);
    const id3v2::TagHeader& header = parsed.header;
    if (parsed.form != id3v2::HeaderForm::Valid || header.unsynchronised() || header.hasExtendedHeader() ||
        header.compressedV22() || header.completeSize() > static_cast<std::uint64_t>(fileSize))
        return std::nullopt;

    const std::uint8_t major = header.major;
    const std::size_t headerSize = id3v2::FrameHeaderSize(major);
    const std::int64_t end = static_cast<std::int64_t>(id3v2::TagHeader::kSize) + header.size;
    std::int64_t at = static_cast<std::int64_t>(id3v2::TagHeader::kSize);
    while (end - at >= static_cast<std::int64_t>(headerSize)) {
        const std::size_t frameStart = out.size();
        if (!Append(file, at, headerSize, out))
            return std::nullopt;
        const std::span<const std::uint8_t> held(out.data() + frameStart, headerSize);
        if (held[0] == 0) {
            out.resize(frameStart);
            break;
        }
        const std::optional<id3v2::FrameHeader> frame = id3v2::ParseFrameHeader(held, major, id3v2::SizeFormOf(major));
        if (!frame || !id3v2::IsValidFrameID(held.first(major == 2 ? 3 : 4)) ||
            frame->size > static_cast<std::uint64_t>(end - at) - headerSize)
            return std::nullopt;
        const std::int64_t contentAt = at + static_cast<std::int64_t>(headerSize);
        const id3v2::FrameLayout* layout = DeferrableLayout(frame->id, major);
        if (layout && frame->size >= kLeftFrom && PlainContent(frame->flags, major)) {
            const ByteString heldHeader(held.begin(), held.end());
            ByteString fields;
            if (!Append(file, contentAt, kFieldsRead, fields))
                return std::nullopt;
            const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, fields, false);
            if (body && body->dataOffset < fields.size()) {
                fields.resize(body->dataOffset);
                const std::optional<ByteString> shortHeader = id3v2::RenderFrameHeader(
                    id3v2::FrameHeader{frame->id, static_cast<std::uint32_t>(fields.size()), frame->flags}, major);
                if (!shortHeader || shortHeader->size() != headerSize)
                    return std::nullopt;
                std::copy(shortHeader->begin(), shortHeader->end(),
                          out.begin() + static_cast<std::ptrdiff_t>(frameStart));
                out.insert(out.end(), fields.begin(), fields.end());
                const std::size_t size = frame->size;
                auto content = std::make_shared<const DeferredBytes>(size, [name, identity, at, heldHeader, size] {
                    auto bytes = std::make_shared<const ByteString>(
                        modID3::ReadUnchangedRange(name, identity, at, heldHeader, size));
                    return ByteView(bytes);
                });
                pieces.deferrals.push_back({frameStart, heldHeader, std::move(content)});
                at = contentAt + frame->size;
                continue;
            }
        }
        if (!Append(file, contentAt, frame->size, out))
            return std::nullopt;
        at = contentAt + frame->size;
    }
    // Padding as it is; junk after the frames is left to the reader of whole
    // tags, which knows what to make of it. Nothing follows: the parse takes
    // the bytes read for the tag's body, and a footer there would be a frame.
    const std::size_t paddingStart = out.size();
    if (!Append(file, at, static_cast<std::size_t>(end - at), out) || !AllZero(out, paddingStart))
        return std::nullopt;
    // A tag with nothing left in the file is read as every tag is.
    if (pieces.deferrals.empty())
        return std::nullopt;
    return pieces;
}

} // namespace kestrel::engine
