#include "id3v2/FrameBody.h"

#include <algorithm>
#include <limits>

#include "id3v2/TextEncoding.h"
#include "core/Latin1.h"

namespace kestrel::id3v2 {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string Latin1Text(Bytes bytes)
{
    return latin1::ToUtf8(std::string(bytes.begin(), bytes.end()));
}

void AppendLatin1(ByteString& out, const std::string& utf8)
{
    const std::string latin1 = latin1::FromUtf8(utf8);
    out.insert(out.end(), latin1.begin(), latin1.end());
}

// A counter too long for 64 bits saturates rather than wraps.
std::uint64_t CounterValue(Bytes bytes)
{
    std::uint64_t count = 0;
    for (const std::uint8_t byte : bytes) {
        if (count > (std::numeric_limits<std::uint64_t>::max() >> 8))
            return std::numeric_limits<std::uint64_t>::max();
        count = (count << 8) | byte;
    }
    return count;
}

// Four bytes at least, more only as the count needs them.
void AppendCounter(ByteString& out, std::uint64_t count)
{
    int bytes = 4;
    while (bytes < 8 && (count >> (8 * bytes)) != 0)
        ++bytes;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>((count >> (8 * i)) & 0xFF));
}

// The text of a field that runs to the end of the frame, without the
// terminators that many taggers put after it (and the odd zero byte that
// some put after UTF-16).
Bytes WithoutTrailingTerminators(Bytes bytes, std::uint8_t encoding)
{
    const std::size_t unit = TerminatorSize(encoding);
    std::size_t size = bytes.size();
    if (unit == 2 && size % 2 != 0 && bytes[size - 1] == 0)
        --size;
    while (size >= unit && size % unit == 0 && bytes[size - 1] == 0 && bytes[size - unit] == 0)
        size -= unit;
    return bytes.first(size);
}

class Reader {
public:
    explicit Reader(Bytes bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - at_; }
    Bytes rest()
    {
        const Bytes all = bytes_.subspan(at_);
        at_ = bytes_.size();
        return all;
    }
    Bytes take(std::size_t count)
    {
        const Bytes part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    // A terminated string; one without a terminator runs to the end, and
    // then `ended` (when given) is false.
    Bytes terminated(std::uint8_t encoding, bool* ended = nullptr)
    {
        const std::size_t end = FindTerminator(bytes_, at_, encoding);
        const Bytes text = bytes_.subspan(at_, end - at_);
        at_ = std::min(bytes_.size(), end + TerminatorSize(encoding));
        if (ended)
            *ended = end < bytes_.size();
        return text;
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    std::size_t position() const { return at_; }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

ByteString Copied(Bytes bytes)
{
    return ByteString(bytes.begin(), bytes.end());
}

// The zero bytes after a URL: its terminator and any zero padding; bytes
// other than zeros after the terminator are not kept.
std::size_t ZerosAfterUrl(bool terminated, Bytes tail)
{
    if (!terminated)
        return 0;
    const bool allZero = std::all_of(tail.begin(), tail.end(), [](std::uint8_t byte) { return byte == 0; });
    return 1 + (allZero ? tail.size() : 0);
}

bool ParseField(Field field, Reader& in, FrameBody& body, bool copyData)
{
    const std::uint8_t encoding = body.encoding;
    TextForm* form = body.form ? &*body.form : nullptr;
    switch (field) {
    case Field::Encoding:
        if (in.left() < 1)
            return false;
        body.encoding = in.take(1)[0];
        if (form)
            form->encoding = body.encoding;
        return IsKnownEncoding(body.encoding);
    case Field::Language:
        if (in.left() < 3)
            return false;
        body.language = Latin1Text(in.take(3));
        return true;
    case Field::Description: {
        const Bytes raw = in.terminated(encoding);
        body.description = DecodeText(raw, encoding);
        if (form)
            form->description = Copied(raw);
        return true;
    }
    case Field::Text: {
        const Bytes rest = in.rest();
        const Bytes raw = WithoutTrailingTerminators(rest, encoding);
        body.texts = {DecodeText(raw, encoding)};
        if (form) {
            form->texts = {Copied(raw)};
            form->trailingZeros = rest.size() - raw.size();
        }
        return true;
    }
    case Field::TextList: {
        body.texts.clear();
        bool terminated = false;
        while (!in.atEnd()) {
            const Bytes raw = in.terminated(encoding, &terminated);
            body.texts.push_back(DecodeText(raw, encoding));
            if (form)
                form->texts.push_back(Copied(raw));
        }
        if (form)
            form->trailingZeros = terminated ? TerminatorSize(encoding) : 0;
        return true;
    }
    case Field::Url: {
        bool terminated = false;
        body.url = Latin1Text(in.terminated(kLatin1, &terminated));
        const Bytes tail = in.rest();
        if (form)
            form->trailingZeros = ZerosAfterUrl(terminated, tail);
        return true;
    }
    case Field::Owner:
        body.owner = Latin1Text(in.terminated(kLatin1));
        return true;
    case Field::MimeType:
        body.mimeType = Latin1Text(in.terminated(kLatin1));
        return true;
    case Field::ImageFormat:
        if (in.left() < 3)
            return false;
        body.mimeType = Latin1Text(in.take(3));
        return true;
    case Field::PictureType:
    case Field::Rating:
        if (in.left() < 1)
            return false;
        (field == Field::Rating ? body.rating : body.pictureType) = in.take(1)[0];
        return true;
    case Field::OptionalCounter:
        if (in.atEnd())
            return true;
        [[fallthrough]];
    case Field::Counter:
        body.counter = CounterValue(in.rest());
        return true;
    case Field::Data: {
        body.dataOffset = in.position();
        const Bytes data = in.rest();
        if (copyData)
            body.data.assign(data.begin(), data.end());
        return true;
    }
    }
    return false;
}

// Writes the strings of a body in the encoding chosen, keeping the form in
// which they were read where it still holds.
class StringWriter {
public:
    StringWriter(const std::optional<TextForm>& form, std::uint8_t encoding)
        : form_(form ? &*form : nullptr), encoding_(encoding), sameEncoding_(form_ && form_->encoding == encoding)
    {
        if (!form_ || form_->encoding != kUtf16)
            return;
        // The strings written anew take the byte order of the first mark read.
        if (HasByteOrderMark(form_->description)) {
            bigEndianMark_ = HasBigEndianMark(form_->description);
            return;
        }
        for (const ByteString& text : form_->texts) {
            if (HasByteOrderMark(text)) {
                bigEndianMark_ = HasBigEndianMark(text);
                return;
            }
        }
    }

    std::uint8_t encoding() const { return encoding_; }
    const ByteString* descriptionAsRead() const { return form_ ? &form_->description : nullptr; }
    const ByteString* textAsRead(std::size_t i) const
    {
        return form_ && i < form_->texts.size() ? &form_->texts[i] : nullptr;
    }

    // The bytes as read for a text unchanged in the same encoding; else the
    // text encoded anew. A UTF-16 string cut in the middle of a code unit is
    // encoded anew: a terminator after its odd byte would be out of step.
    void append(ByteString& out, const std::string& text, const ByteString* asRead) const
    {
        if (sameEncoding_ && asRead && asRead->size() % TerminatorSize(encoding_) == 0 &&
            DecodeText(*asRead, encoding_) == text) {
            out.insert(out.end(), asRead->begin(), asRead->end());
            return;
        }
        const ByteString encoded = EncodeText(text, encoding_, bigEndianMark_);
        out.insert(out.end(), encoded.begin(), encoded.end());
    }

    void terminate(ByteString& out) const { AppendTerminator(out, encoding_); }

    // Whether the last text was followed by zero bytes.
    bool endsInZeros() const { return form_ && form_->trailingZeros > 0; }

    // The zero bytes after the last text: as read in the same encoding, one
    // terminator in another.
    void appendTrailingZeros(ByteString& out) const
    {
        if (!endsInZeros())
            return;
        if (sameEncoding_)
            out.insert(out.end(), form_->trailingZeros, 0);
        else
            terminate(out);
    }

    // A URL is ISO-8859-1 whatever the frame's encoding: its zeros stay as read.
    void appendZerosAfterUrl(ByteString& out) const
    {
        if (form_)
            out.insert(out.end(), form_->trailingZeros, 0);
    }

private:
    const TextForm* form_;
    std::uint8_t encoding_;
    bool sameEncoding_;
    bool bigEndianMark_ = false;
};

void RenderField(Field field, const FrameBody& body, const StringWriter& strings, ByteString& out)
{
    switch (field) {
    case Field::Encoding:
        out.push_back(strings.encoding());
        break;
    case Field::Language: {
        std::string language = latin1::FromUtf8(body.language);
        language.resize(3, '\0');
        out.insert(out.end(), language.begin(), language.end());
        break;
    }
    case Field::Description:
        strings.append(out, body.description, strings.descriptionAsRead());
        strings.terminate(out);
        break;
    case Field::Text:
    case Field::TextList:
        for (std::size_t i = 0; i < body.texts.size(); ++i) {
            if (i > 0)
                strings.terminate(out);
            strings.append(out, body.texts[i], strings.textAsRead(i));
        }
        // A terminator at the end is dropped when parsed: an empty last
        // string of a list needs one of its own.
        if (strings.endsInZeros())
            strings.appendTrailingZeros(out);
        else if (field == Field::TextList && body.texts.size() > 1 && body.texts.back().empty())
            strings.terminate(out);
        break;
    case Field::Url:
        AppendLatin1(out, body.url);
        strings.appendZerosAfterUrl(out);
        break;
    case Field::Owner:
    case Field::MimeType:
        AppendLatin1(out, field == Field::Owner ? body.owner : body.mimeType);
        out.push_back(0);
        break;
    case Field::ImageFormat: {
        std::string format = latin1::FromUtf8(body.mimeType);
        format.resize(3, ' ');
        out.insert(out.end(), format.begin(), format.end());
        break;
    }
    case Field::PictureType:
        out.push_back(body.pictureType);
        break;
    case Field::Rating:
        out.push_back(body.rating);
        break;
    case Field::OptionalCounter:
        if (body.counter)
            AppendCounter(out, *body.counter);
        break;
    case Field::Counter:
        AppendCounter(out, body.counter.value_or(0));
        break;
    case Field::Data:
        out.insert(out.end(), body.data.begin(), body.data.end());
        break;
    }
}

} // namespace

std::optional<FrameBody> ParseBody(const FrameLayout& layout, std::span<const std::uint8_t> bytes, bool copyData)
{
    FrameBody body;
    if (layout.has(Field::Encoding) || layout.has(Field::Url))
        body.form.emplace();
    Reader in(bytes);
    for (const Field field : layout.fields())
        if (!ParseField(field, in, body, copyData))
            return std::nullopt;
    return body;
}

ByteString RenderBody(const FrameLayout& layout, const FrameBody& body, std::uint8_t major)
{
    const std::uint8_t encoding =
        WritableEncoding(IsKnownEncoding(body.encoding) ? body.encoding : std::uint8_t{kLatin1}, major);
    const StringWriter strings(body.form, encoding);
    ByteString out;
    out.reserve(body.data.size() + 64);
    for (const Field field : layout.fields())
        RenderField(field, body, strings, out);
    return out;
}

} // namespace kestrel::id3v2
