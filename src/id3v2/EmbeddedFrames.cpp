/*
 * Reads the run of frames stored inside a chapter or table of contents body and writes it again
 * for another tag version. Walk collects the headers in one size form, Headers settles which form
 * an ID3v2.4 run uses, and ParseEmbeddedFrames steps over the bytes again by those headers to cut
 * out and parse each content. EmbeddedFramesFor renders that result anew, and BringToVersion
 * stores it in a body together with a fitting encoding. Parsed frames hold spans into the caller's
 * bytes, which must outlive them.
 */
#include "id3v2/EmbeddedFrames.h"

#include "id3v2/FrameTable.h"
#include "id3v2/TextEncoding.h"

#include <algorithm>

namespace kestrel::id3v2 {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kHeaderSize = 10;

// Chapters embed a title, a subtitle, a link and a picture or so: far fewer
// than this.
constexpr std::size_t kMaxEmbedded = 255;

// The headers from the start in that size form; `complete` tells whether
// they run exactly to the end or into zero padding.
std::vector<FrameHeader> Walk(Bytes bytes, SizeForm form, bool& complete)
{
    std::vector<FrameHeader> headers;
    std::size_t at = 0;
    complete = false;
    while (headers.size() < kMaxEmbedded) {
        // No frame id starts with a zero byte, so one here can only be padding, and it must then
        // run to the end. At the very end the empty range counts as complete.
        if (at == bytes.size() || bytes[at] == 0) {
            complete = std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                   [](std::uint8_t b) { return b == 0; });
            break;
        }
        const Bytes rest = bytes.subspan(at);
        if (rest.size() < kHeaderSize || !IsValidFrameID(rest.first(4)))
            break;
        const std::optional<FrameHeader> header = ParseFrameHeader(rest, 4, form);
        // The subtraction cannot wrap: the check above made sure that a whole header is left.
        if (!header || header->size > rest.size() - kHeaderSize)
            break;
        headers.push_back(*header);
        at += kHeaderSize + header->size;
    }
    return headers;
}

std::vector<FrameHeader> Headers(Bytes bytes, std::uint8_t major)
{
    bool complete = false;
    std::vector<FrameHeader> headers = Walk(bytes, SizeFormOf(major), complete);
    if (major == 4 && !complete) {
        bool plainComplete = false;
        // Sizes below 128 read the same in both forms. The syncsafe bytes 00 00 01 48 mean 200 but
        // read as 328 when plain, so the wrong form usually misses the next header.
        std::vector<FrameHeader> plain = Walk(bytes, SizeForm::Plain, plainComplete);
        if (plainComplete)
            return plain;
    }
    return headers;
}

bool InVersion(const std::string& id, std::uint8_t major)
{
    const FrameRow* row = FindLaterRow(id);
    // An id that the catalogue does not know counts as fitting, so frames of unknown kinds are
    // carried over.
    return !row || (row->versions & (major == 4 ? kV24 : kV23)) != 0;
}

} // namespace

std::vector<EmbeddedFrame> ParseEmbeddedFrames(Bytes bytes, std::uint8_t major)
{
    std::vector<EmbeddedFrame> frames;
    if (major < 3)
        return frames;
    std::size_t at = 0;
    for (const FrameHeader& header : Headers(bytes, major)) {
        EmbeddedFrame& frame = frames.emplace_back();
        frame.header = header;
        frame.content = bytes.subspan(at + kHeaderSize, header.size);
        frame.layout = LayoutFor(TrimmedFrameID(header.id));
        if (frame.layout && header.flags == 0)
            frame.body = ParseBody(*frame.layout, frame.content);
        at += kHeaderSize + header.size;
    }
    return frames;
}

ByteString EmbeddedFramesFor(Bytes bytes, std::uint8_t from, std::uint8_t to)
{
    ByteString out;
    for (const EmbeddedFrame& frame : ParseEmbeddedFrames(bytes, from)) {
        if (frame.header.flags != 0 || !InVersion(frame.header.id, to))
            continue;
        ByteString content(frame.content.begin(), frame.content.end());
        if (frame.body)
            content = RenderBody(*frame.layout, *frame.body, to);
        // The size is taken after rendering, since a text that changes its encoding changes its
        // length.
        const std::optional<ByteString> header =
            RenderFrameHeader({frame.header.id, static_cast<std::uint32_t>(content.size()), 0}, to);
        if (!header)
            continue;
        out.insert(out.end(), header->begin(), header->end());
        out.insert(out.end(), content.begin(), content.end());
    }
    return out;
}

bool NeedsVersionChange(const FrameLayout& layout, const FrameBody& body, std::uint8_t to)
{
    if (layout.has(Field::EmbeddedFrames) && !body.embedded.empty())
        return true;
    return layout.has(Field::Encoding) && WritableEncoding(body.encoding, to) != body.encoding;
}

void BringToVersion(const FrameLayout& layout, FrameBody& body, std::uint8_t from, std::uint8_t to)
{
    // Only the encoding number changes here; the texts are UTF-8 in memory and RenderBody encodes
    // them later.
    if (layout.has(Field::Encoding))
        body.encoding = WritableEncoding(body.encoding, to);
    if (layout.has(Field::EmbeddedFrames))
        body.embedded = EmbeddedFramesFor(body.embedded, from, to);
}

} // namespace kestrel::id3v2
