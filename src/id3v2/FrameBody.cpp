/*
 * Turns a frame's content into fields and back, both driven by the same ordered list of fields,
 * the layout. ParseBody moves a Reader over the bytes and hands each field to ParseField;
 * RenderBody walks the list through RenderField. Strings are held as UTF-8, while the bytes and
 * terminators they were read from are kept in the body's form, from which StringWriter repeats an
 * unchanged string exactly. The encoding has to be parsed before the strings that depend on it.
 * The two switches mirror each other, so a change to a field's bytes belongs in both.
 */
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
        // Tested before the shift, which would push the top byte out. Nine bytes, 01 and eight
        // zeros, reach 2^56 after the eighth and saturate at the ninth. An empty field counts 0.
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
    // 5 is written as 00 00 00 05, and 2^32 takes five bytes, 01 00 00 00 00. Stopping at eight
    // also avoids a shift by 64, which is undefined.
    while (bytes < 8 && (count >> (8 * bytes)) != 0)
        ++bytes;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>((count >> (8 * i)) & 0xFF));
}

std::uint32_t BigEndian(Bytes bytes)
{
    // Meant for at most four bytes; with more, the first ones would be shifted out.
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

void AppendBigEndian(ByteString& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// The text of a field that runs to the end of the frame, without the
// terminators that many taggers put after it (and the odd zero byte that
// some put after UTF-16).
Bytes WithoutTrailingTerminators(Bytes bytes, std::uint8_t encoding)
{
    const std::size_t unit = TerminatorSize(encoding);
    std::size_t size = bytes.size();
    // The stray zero has to go first: with an odd size the loop below would strip nothing.
    if (unit == 2 && size % 2 != 0 && bytes[size - 1] == 0)
        --size;
    // Whole units only: the UTF-16 bytes 41 00 00 00 are cut to 41 00, because the next unit back
    // is not all zero and its zero byte belongs to the letter.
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
        // The caller must have checked left() first: a span cut past the end is undefined.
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
        // Without a terminator, `end` is already the size of the bytes; the clamp keeps the
        // position inside them, so that left() cannot wrap below zero.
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
    // `tail` starts after the terminator, which is the 1 here: a URL followed by three zero bytes
    // gives 1 + 2 = 3.
    return 1 + (allZero ? tail.size() : 0);
}

// One byte of the body into `out`; false when none is left.
bool TakeByte(Reader& in, std::uint8_t& out)
{
    if (in.left() < 1)
        return false;
    out = in.take(1)[0];
    return true;
}

// A terminated ISO-8859-1 string that must end before the body does.
bool TakeTerminatedLatin1(Reader& in, std::string& out)
{
    bool ended = false;
    out = Latin1Text(in.terminated(kLatin1, &ended));
    return ended;
}

bool ParseChannels(Reader& in, FrameBody& body)
{
    body.channels.clear();
    while (!in.atEnd()) {
        if (in.left() < 4)
            return false;
        const Bytes head = in.take(4);
        VolumeChannel channel;
        channel.type = head[0];
        // Going through 16 unsigned bits into a signed type keeps the sign: the bytes FF 00 give
        // -256.
        channel.adjustment = static_cast<std::int16_t>(static_cast<std::uint16_t>(head[1] << 8 | head[2]));
        channel.peakBits = head[3];
        // Bits rounded up to whole bytes: 9 bits take 2 bytes, 0 bits take none.
        const std::size_t peakBytes = (std::size_t{channel.peakBits} + 7) / 8;
        if (in.left() < peakBytes)
            return false;
        channel.peak = Copied(in.take(peakBytes));
        body.channels.push_back(std::move(channel));
    }
    return true;
}

bool ParseSyncedTexts(Reader& in, FrameBody& body, TextForm* form)
{
    body.synced.clear();
    while (!in.atEnd()) {
        bool ended = false;
        const Bytes raw = in.terminated(body.encoding, &ended);
        // Each entry needs its terminator and a four-byte time after it; one cut short fails the
        // whole body.
        if (!ended || in.left() < 4)
            return false;
        body.synced.push_back({BigEndian(in.take(4)), DecodeText(raw, body.encoding)});
        // Pushed in step with body.synced, so that one index finds both an entry and its bytes as
        // read when rendering.
        if (form)
            form->texts.push_back(Copied(raw));
    }
    return true;
}

bool ParseChildIDs(Reader& in, FrameBody& body)
{
    std::uint8_t count = 0;
    if (!TakeByte(in, count))
        return false;
    // The count decides how many ids are read; when the bytes hold fewer, a missing terminator
    // fails the body.
    body.childIds.assign(count, {});
    for (std::string& id : body.childIds)
        if (!TakeTerminatedLatin1(in, id))
            return false;
    return true;
}

// `last` tells a field that may run to the end of the body (a URL, OWNE's
// seller) that nothing follows it.
bool ParseField(Field field, Reader& in, FrameBody& body, bool copyData, bool last)
{
    // Taken on entry, so a string field sees the encoding only if the layout puts the Encoding
    // field before it.
    const std::uint8_t encoding = body.encoding;
    TextForm* form = body.form ? &*body.form : nullptr;
    switch (field) {
    case Field::Encoding:
        if (in.left() < 1)
            return false;
        body.encoding = in.take(1)[0];
        if (form)
            form->encoding = body.encoding;
        // Neither the texts nor the width of their terminators can be worked out for an unknown
        // encoding, so the body is given up.
        return IsKnownEncoding(body.encoding);
    case Field::Language:
        if (in.left() < 3)
            return false;
        // Bytes above 7F become two in UTF-8, so the string may be longer than three; rendering
        // converts back before it fits the length. NUL bytes are kept as read.
        body.language = Latin1Text(in.take(3));
        return true;
    case Field::Description: {
        // A missing terminator is tolerated here: the description then takes all that is left, and
        // a field after it finds nothing.
        const Bytes raw = in.terminated(encoding);
        body.description = DecodeText(raw, encoding);
        if (form)
            form->description = Copied(raw);
        return true;
    }
    case Field::Text: {
        const Bytes rest = in.rest();
        // One string, even with terminators inside it. What is stripped from the end is only
        // counted: "Hi" with two zero bytes in ISO-8859-1 gives the text "Hi" and trailingZeros 2.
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
        // A terminator ends a string and does not open another: "A" 00 "B" gives two texts with or
        // without a last 00, while "A" 00 00 gives "A" and an empty one. `terminated` is left
        // telling about the last string.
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
        // With a field to follow, the terminator is required: without it the URL would swallow
        // that field.
        if (!last)
            return TakeTerminatedLatin1(in, body.url);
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
        // The three-character format shares mimeType with layouts that hold a full MIME type;
        // which of the two it is depends on the layout.
        body.mimeType = Latin1Text(in.take(3));
        return true;
    case Field::PictureType:
    case Field::Rating:
        if (in.left() < 1)
            return false;
        (field == Field::Rating ? body.rating : body.pictureType) = in.take(1)[0];
        return true;
    case Field::OptionalCounter:
        // At the end the counter stays unset rather than 0, and the render then writes no counter
        // bytes.
        if (in.atEnd())
            return true;
        [[fallthrough]];
    case Field::Counter:
        body.counter = CounterValue(in.rest());
        return true;
    case Field::Data: {
        // Noted even when the bytes are not copied, since DataOf finds the data in the frame's
        // content by it.
        body.dataOffset = in.position();
        const Bytes data = in.rest();
        if (copyData)
            body.data.assign(data.begin(), data.end());
        return true;
    }
    case Field::FileName:
    case Field::Seller: {
        bool ended = false;
        const Bytes raw = in.terminated(encoding, &ended);
        (field == Field::FileName ? body.fileName : body.seller) = DecodeText(raw, encoding);
        if (form)
            (field == Field::FileName ? form->fileName : form->seller) = Copied(raw);
        if (field == Field::Seller && last && form)
            form->sellerTerminated = ended;
        // Only as the last field may the string run to the end without a terminator; otherwise the
        // fields behind it would be lost in it.
        return ended || last;
    }
    case Field::TimeFormat:
        return TakeByte(in, body.timeFormat);
    case Field::ContentType:
        return TakeByte(in, body.contentType);
    case Field::Symbol:
        return TakeByte(in, body.symbol);
    case Field::ReceivedAs:
        return TakeByte(in, body.receivedAs);
    case Field::Interpolation:
        return TakeByte(in, body.interpolation);
    case Field::TocFlags:
        return TakeByte(in, body.tocFlags);
    case Field::SyncedTexts:
        return ParseSyncedTexts(in, body, form);
    case Field::Channels:
        return ParseChannels(in, body);
    case Field::LinkedID:
    case Field::Date: {
        const std::size_t size = field == Field::LinkedID ? 4 : 8;
        if (in.left() < size)
            return false;
        (field == Field::LinkedID ? body.linkedId : body.date) = Latin1Text(in.take(size));
        return true;
    }
    case Field::Price:
        return TakeTerminatedLatin1(in, body.price);
    case Field::ElementID:
        return TakeTerminatedLatin1(in, body.elementId);
    case Field::Preview: {
        if (in.left() < 4)
            return false;
        const Bytes preview = in.take(4);
        body.previewStart = static_cast<std::uint16_t>(BigEndian(preview.first(2)));
        body.previewLength = static_cast<std::uint16_t>(BigEndian(preview.last(2)));
        return true;
    }
    case Field::ChapterTimes:
        if (in.left() < 16)
            return false;
        for (std::uint32_t& time : body.chapterTimes)
            time = BigEndian(in.take(4));
        return true;
    case Field::ChildIDs:
        return ParseChildIDs(in, body);
    case Field::EmbeddedFrames:
        // Kept as bytes because reading them takes the tag's version, which is not known here;
        // ParseEmbeddedFrames is given it.
        body.embedded = Copied(in.rest());
        return true;
    }
    return false;
}

// Writes the strings of a body in the encoding chosen, keeping the form in
// which they were read where it still holds.
class StringWriter {
public:
    // Keeps a pointer into the form, so the body rendered must outlive the writer. Without a form
    // each string is encoded anew.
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
    const ByteString* fileNameAsRead() const { return form_ ? &form_->fileName : nullptr; }
    const ByteString* sellerAsRead() const { return form_ ? &form_->seller : nullptr; }
    bool sellerTerminated() const { return !form_ || form_->sellerTerminated; }
    const ByteString* textAsRead(std::size_t i) const
    {
        // Texts are matched by index. One added past those read has no bytes to repeat, and one
        // that moved fails the comparison in append, so both are encoded anew.
        return form_ && i < form_->texts.size() ? &form_->texts[i] : nullptr;
    }

    // The bytes as read for a text unchanged in the same encoding; else the
    // text encoded anew. A UTF-16 string cut in the middle of a code unit is
    // encoded anew: a terminator after its odd byte would be out of step.
    void append(ByteString& out, const std::string& text, const ByteString* asRead) const
    {
        // Comparing the decoded bytes with the text means that clients can change fields directly,
        // with nothing to mark. Five bytes of UTF-16 fail the size test, as 5 % 2 is 1.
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
        // A count of zero bytes fits only the encoding it was read in: a single zero after UTF-8
        // would be half a terminator in UTF-16.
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

void AppendLatin1Terminated(ByteString& out, const std::string& utf8)
{
    AppendLatin1(out, utf8);
    out.push_back(0);
}

// A field of a fixed number of ISO-8859-1 bytes, padded with `pad`.
void AppendFixedLatin1(ByteString& out, const std::string& utf8, std::size_t size, char pad)
{
    // Converted before the resize, so the length counts ISO-8859-1 bytes and not those of UTF-8.
    // Longer values are cut.
    std::string latin1 = latin1::FromUtf8(utf8);
    latin1.resize(size, pad);
    out.insert(out.end(), latin1.begin(), latin1.end());
}

void RenderField(Field field, const FrameBody& body, const StringWriter& strings, ByteString& out, bool last)
{
    switch (field) {
    case Field::Encoding:
        // The encoding that the strings are really written in, which can differ from body.encoding
        // when the version lacks that one.
        out.push_back(strings.encoding());
        break;
    case Field::Language: {
        std::string language = latin1::FromUtf8(body.language);
        // Exactly three bytes, or the fields behind would shift: "en" becomes 65 6E 00 and a
        // longer code is cut.
        language.resize(3, '\0');
        out.insert(out.end(), language.begin(), language.end());
        break;
    }
    case Field::Description:
        strings.append(out, body.description, strings.descriptionAsRead());
        // Written even if the description was read without one, so that a field after it can be
        // told apart.
        strings.terminate(out);
        break;
    case Field::Text:
    case Field::TextList:
        // Terminators go between the texts, not after each. A new list of "A" and an empty text
        // gives "A" 00 here and one more 00 below, which parses back to the same two.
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
        if (!last) {
            // The field after the URL is found by this terminator; a URL at the end gets only the
            // zeros it was read with.
            AppendLatin1Terminated(out, body.url);
            break;
        }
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
        // Unset and 0 differ: unset writes nothing, while 0 takes four zero bytes.
        if (body.counter)
            AppendCounter(out, *body.counter);
        break;
    case Field::Counter:
        AppendCounter(out, body.counter.value_or(0));
        break;
    case Field::Data:
        // Takes the data from the body alone. A body parsed without copying has none there, which
        // is why WritableBody fetches it before a frame counts as changed.
        out.insert(out.end(), body.data.begin(), body.data.end());
        break;
    case Field::FileName:
        strings.append(out, body.fileName, strings.fileNameAsRead());
        strings.terminate(out);
        break;
    case Field::Seller:
        strings.append(out, body.seller, strings.sellerAsRead());
        // A seller that ended the body without a terminator is written back that way; one with a
        // field after it needs the terminator regardless.
        if (!last || strings.sellerTerminated())
            strings.terminate(out);
        break;
    case Field::TimeFormat:
        out.push_back(body.timeFormat);
        break;
    case Field::ContentType:
        out.push_back(body.contentType);
        break;
    case Field::Symbol:
        out.push_back(body.symbol);
        break;
    case Field::ReceivedAs:
        out.push_back(body.receivedAs);
        break;
    case Field::Interpolation:
        out.push_back(body.interpolation);
        break;
    case Field::TocFlags:
        out.push_back(body.tocFlags);
        break;
    case Field::SyncedTexts:
        for (std::size_t i = 0; i < body.synced.size(); ++i) {
            // The time follows each terminator directly, so an entry without text still takes its
            // terminator and four bytes.
            strings.append(out, body.synced[i].text, strings.textAsRead(i));
            strings.terminate(out);
            AppendBigEndian(out, body.synced[i].time, 4);
        }
        break;
    case Field::Channels:
        for (const VolumeChannel& channel : body.channels) {
            out.push_back(channel.type);
            // The two's complement bits are written, the reverse of the reading: -256 becomes FF
            // 00.
            AppendBigEndian(out, static_cast<std::uint16_t>(channel.adjustment), 2);
            out.push_back(channel.peakBits);
            ByteString peak = channel.peak;
            // The peak is fitted to the length a reader derives from peakBits: 12 bits take 2
            // bytes, whatever the field holds. A mismatch would throw the following channels out
            // of step.
            peak.resize((std::size_t{channel.peakBits} + 7) / 8, 0);
            out.insert(out.end(), peak.begin(), peak.end());
        }
        break;
    case Field::LinkedID:
        AppendFixedLatin1(out, body.linkedId, 4, ' ');
        break;
    case Field::Date:
        // Padding with the digit keeps eight digits: "2024" becomes "20240000".
        AppendFixedLatin1(out, body.date, 8, '0');
        break;
    case Field::Price:
        AppendLatin1Terminated(out, body.price);
        break;
    case Field::ElementID:
        AppendLatin1Terminated(out, body.elementId);
        break;
    case Field::Preview:
        AppendBigEndian(out, body.previewStart, 2);
        AppendBigEndian(out, body.previewLength, 2);
        break;
    case Field::ChapterTimes:
        for (const std::uint32_t time : body.chapterTimes)
            AppendBigEndian(out, time, 4);
        break;
    case Field::ChildIDs: {
        // The count is one byte: ids beyond 255 are not written.
        const std::size_t count = std::min<std::size_t>(body.childIds.size(), 255);
        out.push_back(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            AppendLatin1Terminated(out, body.childIds[i]);
        break;
    }
    case Field::EmbeddedFrames:
        out.insert(out.end(), body.embedded.begin(), body.embedded.end());
        break;
    }
}

} // namespace

std::optional<FrameBody> ParseBody(const FrameLayout& layout, std::span<const std::uint8_t> bytes, bool copyData)
{
    FrameBody body;
    // The form is needed wherever strings follow an encoding or a URL may have zeros behind it;
    // other layouts render from the fields alone.
    if (layout.has(Field::Encoding) || layout.has(Field::Url))
        body.form.emplace();
    Reader in(bytes);
    const auto fields = layout.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The logo fields at the end of a body with a seller may be absent altogether. This has to
        // be caught before ParseField, which would take an empty MIME type, and the render would
        // then add a terminator that was not there. The form exists only if the layout has an
        // encoding or a URL too.
        if (fields[i] == Field::MimeType && in.atEnd() && layout.has(Field::Seller)) {
            body.form->withoutLogo = true;
            // Puts the data at the very end of the content, so that DataOf gives an empty span.
            body.dataOffset = bytes.size();
            return body;
        }
        // A field that fails discards the whole body: callers get all fields or nothing. The last
        // argument is true for the final field alone.
        if (!ParseField(fields[i], in, body, copyData, i + 1 == fields.size()))
            return std::nullopt;
    }
    // Bytes after the last field would be lost by rendering the body again.
    if (!in.atEnd())
        return std::nullopt;
    return body;
}

ByteString RenderBody(const FrameLayout& layout, const FrameBody& body, std::uint8_t major)
{
    // An unknown number falls back to ISO-8859-1 first, and the result is then fitted to the
    // version: UTF-8 is not available to an ID3v2.3 tag, for example.
    const std::uint8_t encoding =
        WritableEncoding(IsKnownEncoding(body.encoding) ? body.encoding : std::uint8_t{kLatin1}, major);
    const StringWriter strings(body.form, encoding);
    ByteString out;
    out.reserve(body.data.size() + 64);
    const auto fields = layout.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The logo fields stay out only while both are still empty. Once a MIME type or data is
        // set, the rest of the layout is written in full.
        if (fields[i] == Field::MimeType && body.form && body.form->withoutLogo && body.mimeType.empty() &&
            body.data.empty())
            break;
        RenderField(fields[i], body, strings, out, i + 1 == fields.size());
    }
    return out;
}

} // namespace kestrel::id3v2
