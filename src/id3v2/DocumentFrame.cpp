// The fields of a document's frames: parsed once, on first use, and made
// writable when a client changes one.
#include <algorithm>
#include <cctype>

#include "id3v2/Document.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/IdentityKey.h"
#include "id3v2/WorkCounters.h"

namespace kestrel::id3v2 {

const FrameBody* BodyOf(const DocumentFrame& frame)
{
    if (!frame.parsed) {
        // Set before the attempt, so content that does not parse is tried once and the frame reads
        // as empty from then on.
        frame.parsed = true;
        if (frame.layout && frame.source && frame.source->readable) {
            Count(Work().bodyParses);
            // The data field is not copied here; only its offset is noted. For a deferred frame
            // this parses just the part that was read, and the offset holds in the whole content
            // too.
            frame.body = ParseBody(*frame.layout, frame.source->content(), false);
        }
    }
    return frame.body ? &*frame.body : nullptr;
}

std::span<const std::uint8_t> DataOf(const DocumentFrame& frame)
{
    const FrameBody* body = BodyOf(frame);
    if (!body || !frame.layout->has(Field::Data))
        return {};
    if (frame.ownsData || !frame.source)
        return body->data;
    // The offset counts from the start of the content: encoding byte, "image/png" with its
    // terminator, picture type and an empty ISO-8859-1 description put the data at 1 + 10 + 1 + 1
    // = 13.
    return ContentOf(frame).subspan(body->dataOffset);
}

std::span<const std::uint8_t> ContentOf(const DocumentFrame& frame)
{
    const Frame* source = frame.source;
    if (!source)
        return {};
    // The fetched bytes stay with the frame: the span outlives the call.
    if (source->deferred) {
        const ByteView whole = source->deferred->bytes();
        return {whole.data(), whole.size()};
    }
    return source->readable ? source->content() : source->raw.subspan(FrameHeaderSize(source->major));
}

FrameBody& WritableBody(DocumentFrame& frame)
{
    // Parsing first keeps the other fields when one is written, and marks the frame parsed, so
    // that a later BodyOf cannot replace written fields with those of the source.
    BodyOf(frame);
    if (!frame.body) {
        frame.body.emplace();
        frame.ownsData = true;
    }
    if (!frame.ownsData) {
        const std::span<const std::uint8_t> data = DataOf(frame);
        frame.body->data.assign(data.begin(), data.end());
        frame.ownsData = true;
    }
    frame.changed = true;
    return *frame.body;
}

bool SetBody(DocumentFrame& frame, std::span<const std::uint8_t> bytes)
{
    if (!frame.layout)
        return false;
    // Parsed into a local, so a failure leaves the frame and its changed flag alone. The move
    // below replaces the form as read too.
    std::optional<FrameBody> body = ParseBody(*frame.layout, bytes);
    if (!body)
        return false;
    WritableBody(frame) = std::move(*body);
    return true;
}

std::string MimeTypeOfImageFormat(const std::string& format)
{
    std::string lower = format;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only "jpg" needs a name of its own; "PNG" simply becomes "image/png".
    if (lower == "jpg")
        return "image/jpeg";
    return lower.empty() ? std::string() : "image/" + lower;
}

std::string IdentityKeyOf(std::string_view heldID, const FrameLayout* layout, const FrameBody* body)
{
    KeyFields fields;
    if (layout && body) {
        fields.parsed = true;
        fields.description = body->description;
        // Unset languages are often three NUL bytes.
        fields.language = body->language.substr(0, body->language.find('\0'));
        // The owner field of POPM holds an email address.
        (layout->has(Field::Rating) ? fields.email : fields.owner) = body->owner;
        fields.elementID = body->elementId;
        fields.symbol = body->symbol;
    }
    return IdentityKey(heldID, fields);
}

std::string IdentityKeyOf(const DocumentFrame& frame)
{
    // The id as held comes first: an ID3v2.2 frame is keyed by its own id, not by the later one.
    return IdentityKeyOf(frame.source ? frame.source->header.id : frame.id, frame.layout, BodyOf(frame));
}

} // namespace kestrel::id3v2
