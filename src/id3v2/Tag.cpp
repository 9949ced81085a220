#include "id3v2/Tag.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cstring>

#include "id3v2/Compression.h"
#include "id3v2/ExtendedHeader.h"
#include "id3v2/SyncSafe.h"
#include "id3v2/Unsynchronisation.h"
#include "id3v2/WorkCounters.h"

namespace kestrel::id3v2 {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::size_t IdLength(std::uint8_t major)
{
    return major == 2 ? 3 : 4;
}

// Padding runs to hundreds of kilobytes: each byte equals the one before
// it and the first is zero, compared by memcmp rather than byte by byte.
bool AllZero(Bytes bytes)
{
    return bytes.empty() || (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// Where the next frame could begin: the end, padding, or a frame id.
bool PlausibleFrameStart(Bytes body, std::size_t at, std::uint8_t major)
{
    return at == body.size() || body[at] == 0 ||
           (body.size() - at >= IdLength(major) && IsValidFrameID(body.subspan(at, IdLength(major))));
}

// Follows the frame sizes of that form from `start`, whatever the ids,
// handing each frame's position and size to `visit`; true when they lead
// from header to header to the end of the tag or into zero padding, as the
// sizes of every tag written by the format's rules do.
template <typename Visit> bool SizesChain(Bytes body, std::size_t start, std::uint8_t major, SizeForm form, Visit visit)
{
    const std::size_t headerSize = FrameHeaderSize(major);
    std::size_t at = start;
    while (body.size() - at >= headerSize && body[at] != 0) {
        const std::optional<std::uint32_t> size = ParseFrameSize(body.subspan(at), major, form);
        if (!size || *size > body.size() - at - headerSize)
            return false;
        visit(at, *size);
        at += headerSize + *size;
    }
    return AllZero(body.subspan(at));
}

bool SizesChain(Bytes body, std::size_t start, std::uint8_t major, SizeForm form)
{
    return SizesChain(body, start, major, form, [](std::size_t, std::uint32_t) {});
}

// The header of the frame at `at`; nothing where the frames end: padding,
// a header cut short, a size that runs past the tag (`runsPast` then), or
// junk. Where the sizes chain, every frame of the chain is one; elsewhere
// a frame with a broken id whose size leads to the next frame is one
// (mutagen walks over it the same way).
std::optional<FrameHeader> FrameAt(Bytes body, std::size_t at, std::uint8_t major, SizeForm form, bool chained,
                                   bool& runsPast)
{
    const std::size_t headerSize = FrameHeaderSize(major);
    runsPast = false;
    if (body.size() - at < headerSize || body[at] == 0)
        return std::nullopt;
    const std::optional<FrameHeader> header = ParseFrameHeader(body.subspan(at), major, form);
    if (!header)
        return std::nullopt;
    const bool validId = IsValidFrameID(body.subspan(at, IdLength(major)));
    if (header->size > body.size() - at - headerSize) {
        runsPast = validId;
        return std::nullopt;
    }
    if (!validId && !chained && !PlausibleFrameStart(body, at + headerSize + header->size, major))
        return std::nullopt;
    return header;
}

// Whether a 2.4 tag whose syncsafe sizes do not chain has iTunes' plain
// ones: they must chain, and no size may have a syncsafe reading that ends
// its frame where a frame or the padding begins (a syncsafe tag with junk
// after its frames, read plain, loses the frames to a long one before them).
bool PlainSizesHold(Bytes body, std::size_t start)
{
    constexpr std::uint8_t kMajor = 4;
    const std::size_t headerSize = FrameHeaderSize(kMajor);
    std::size_t zeroFrom = body.size();
    while (zeroFrom > start && body[zeroFrom - 1] == 0)
        --zeroFrom;
    const auto framesOrPaddingAt = [&](std::size_t at) {
        if (at > body.size())
            return false;
        if (at >= zeroFrom)
            return true;
        if (body.size() - at < headerSize || !IsValidFrameID(body.subspan(at, IdLength(kMajor))))
            return false;
        const std::optional<std::uint32_t> size = SyncSafe32(body.data() + at + 4);
        return size && *size <= body.size() - at - headerSize;
    };
    bool syncSafeFits = false;
    const bool chained = SizesChain(body, start, kMajor, SizeForm::Plain, [&](std::size_t at, std::uint32_t size) {
        const std::optional<std::uint32_t> syncSafe = SyncSafe32(body.data() + at + 4);
        if (syncSafe && *syncSafe != size && framesOrPaddingAt(at + headerSize + *syncSafe))
            syncSafeFits = true;
    });
    return chained && !syncSafeFits;
}

// Where the frames begin: after a well-formed extended header. A flag that
// announces one where a frame starts is taken as set by mistake; a broken
// one leaves no frames that can be found.
std::size_t FramesStart(Bytes body, const TagHeader& header)
{
    if (!header.hasExtendedHeader() || (body.size() >= 4 && IsValidFrameID(body.first(4))))
        return 0;
    return ExtendedHeaderLength(body, header.major).value_or(body.size());
}

void DecodeContent(Frame& frame, bool tagUnsynchronised)
{
    const FrameFlags flags = FlagsOf(frame.header.flags, frame.major);
    const std::size_t headerSize = FrameHeaderSize(frame.major);
    frame.contentOffset = headerSize + ExtraHeaderBytes(flags);
    if (flags.encrypted || flags.grouped || frame.contentOffset > frame.raw.size()) {
        frame.readable = false;
        frame.contentOffset = std::min(frame.contentOffset, frame.raw.size());
        return;
    }
    Bytes content = frame.raw.subspan(frame.contentOffset);
    const bool unsynchronised = flags.unsynchronised || (frame.major == 4 && tagUnsynchronised);
    frame.needsOwnUnsyncFlag = frame.major == 4 && tagUnsynchronised && !flags.unsynchronised;
    if (unsynchronised) {
        frame.decoded = Resynchronise(content);
        frame.isDecoded = true;
        content = frame.decoded;
    }
    if (!flags.compressed)
        return;
    std::size_t declared = InflateLimit(content.size());
    if (flags.lengthField) {
        const std::uint8_t* length = frame.raw.data() + headerSize;
        if (frame.major == 4) {
            const std::optional<std::uint32_t> syncSafe = SyncSafe32(length);
            declared = syncSafe ? *syncSafe : declared;
        } else {
            declared = BigEndian32(length);
        }
    }
    std::optional<ByteString> inflated = Inflate(content, declared);
    // Some writers declare a wrong size (TagLib's test file: 155 bytes for
    // a picture of 86414); the end of the deflate stream is trusted then.
    if (!inflated && flags.lengthField) {
        inflated = InflateToStreamEnd(content);
        if (inflated)
            frame.wrongInflatedSize = static_cast<std::uint32_t>(std::min<std::size_t>(declared, 0xFFFFFFFF));
    }
    if (!inflated) {
        frame.readable = false;
        frame.decoded.clear();
        frame.isDecoded = false;
        return;
    }
    frame.decoded = std::move(*inflated);
    frame.isDecoded = true;
}

// The frames from `start` on, in sizes of that form; the rest is padding.
// True when the sizes chain.
bool WalkFrames(Tag& tag, Bytes body, std::size_t start, SizeForm form)
{
    const std::uint8_t major = tag.header().major;
    const std::size_t headerSize = FrameHeaderSize(major);
    const bool chained = SizesChain(body, start, major, form);
    tag.sizeForm = form;
    std::size_t at = start;
    // Zero bytes are padding; 0xFF padding and junk after the last frame
    // end the frames as well.
    bool runsPast = false;
    while (const std::optional<FrameHeader> frameHeader = FrameAt(body, at, major, form, chained, runsPast)) {
        const std::size_t length = headerSize + frameHeader->size;
        if (tag.frames.size() == kMaxFrames) {
            tag.tooManyFrames = true;
            break;
        }
        Frame& frame = tag.frames.emplace_back();
        frame.header = *frameHeader;
        frame.major = major;
        frame.raw = body.subspan(at, length);
        DecodeContent(frame, tag.header().unsynchronised());
        at += length;
    }
    tag.truncated = runsPast;
    tag.padding = body.size() - at;
    return chained;
}

Tag ParseTagBytes(std::span<const std::uint8_t> file)
{
    Tag tag;
    tag.parsed = ParseTagHeader(file);
    if (!tag.valid())
        return tag;
    const TagHeader& header = tag.header();
    // What the file holds of the tag, never more than the header declares.
    const std::size_t bodyEnd =
        static_cast<std::size_t>(std::min<std::uint64_t>(TagHeader::kSize + std::uint64_t{header.size}, file.size()));
    Bytes body = file.subspan(TagHeader::kSize, bodyEnd - TagHeader::kSize);
    if (header.unsynchronised() && header.major < 4) {
        tag.resynchronised = std::make_shared<const ByteString>(Resynchronise(body));
        body = *tag.resynchronised;
    }
    if (header.compressedV22()) {
        tag.padding = body.size();
        return tag;
    }

    const std::size_t start = FramesStart(body, header);
    const bool chained = WalkFrames(tag, body, start, SizeFormOf(header.major));
    // iTunes wrote plain sizes into 2.4 tags. Syncsafe sizes that chain are
    // syncsafe, whatever a plain reading would give: a tag rendered by the
    // format's rules always reads back as it was written.
    if (header.major == 4 && !chained && PlainSizesHold(body, start)) {
        tag.frames.clear();
        tag.tooManyFrames = false;
        WalkFrames(tag, body, start, SizeForm::Plain);
    }
    return tag;
}

} // namespace

Tag ParseTag(std::span<const std::uint8_t> file)
{
    Count(Work().tagParses);
    return ParseTagBytes(file);
}

bool IsWellFormedTag(std::span<const std::uint8_t> bytes)
{
    Count(Work().tagChecks);
    const Tag tag = ParseTagBytes(bytes);
    if (!tag.valid() || tag.header().completeSize() != bytes.size() || tag.truncated || tag.tooManyFrames ||
        tag.resynchronised || tag.sizeForm != SizeFormOf(tag.header().major))
        return false;
    return AllZero(bytes.last(tag.padding));
}

ByteString RepairedFrameBytes(const Frame& frame, SizeForm form)
{
    if (frame.major != 4 || form == SizeForm::SyncSafe)
        return {};
    ByteString bytes(frame.raw.begin(), frame.raw.end());
    RenderSyncSafe32(frame.header.size, bytes.data() + 4);
    return bytes;
}

ByteString RenderTag(std::uint8_t major, std::span<const std::span<const std::uint8_t>> frames, std::size_t padding)
{
    std::uint64_t size = padding;
    for (const auto& frame : frames)
        size += frame.size();
    if (size > kLargestSyncSafe)
        throw Error(kOverflow, "Overflow: the ID3v2 tag would be larger than the format allows");
    ByteString out(TagHeader::kSize);
    out.reserve(TagHeader::kSize + static_cast<std::size_t>(size));
    RenderTagHeader(TagHeader{major, 0, 0, static_cast<std::uint32_t>(size)}, out.data());
    for (const auto& frame : frames)
        out.insert(out.end(), frame.begin(), frame.end());
    out.resize(out.size() + padding, 0);
    return out;
}

} // namespace kestrel::id3v2
