/*
 * Answers what a client can ask about one listed frame, out of a State that was filled when the
 * listing was made. The common fields are copies in that state, while the rarer ones are read from
 * the parsed body in mFields. FieldsOf stands in a default body where a frame has none, so those
 * getters need no null check. The body bytes may still be in the file: getters that need them go
 * through BodyBytes, which fetches them on first use, whereas DataSize works from lengths.
 */
#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>

#include <algorithm>
#include <cmath>

#include "collections/FramesV2State.h"
#include "collections/ItemList.h"

namespace kestrel {

FrameV2::FrameV2() : state_(std::make_unique<State>()) {}
FrameV2::~FrameV2() = default;

std::string FrameV2::ID() const
{
    return state_->msID;
}

std::int32_t FrameV2::Size() const
{
    // The value was capped at 0x7FFFFFFF when the frame was listed, so it does not turn negative
    // for huge frames.
    return state_->mlSize;
}

bool FrameV2::Parsed() const
{
    // When this is false, the field getters give their defaults (empty text, 0), but ID, Size and
    // the body are still filled.
    return state_->mbParsed;
}

std::int32_t FrameV2::Encoding() const
{
    return state_->mlEncoding;
}

std::string FrameV2::Description() const
{
    return state_->msDescription;
}

std::string FrameV2::Language() const
{
    return state_->msLanguage;
}

std::string FrameV2::Text() const
{
    // One NUL goes between two texts and none at either end: "a" and "b" give three characters,
    // and a single text comes back unchanged.
    std::string joined;
    for (std::size_t i = 0; i < state_->mcolTexts.size(); ++i)
        joined += (i > 0 ? std::string(1, '\0') : std::string()) + state_->mcolTexts[i];
    return joined;
}

std::int32_t FrameV2::TextCount() const
{
    return static_cast<std::int32_t>(state_->mcolTexts.size());
}

std::string FrameV2::TextItem(std::int32_t Index) const
{
    // Index counts from 1, and ItemPosition raises an error outside 1..TextCount, so a frame
    // without texts has no valid index.
    return state_->mcolTexts[detail::ItemPosition(Value(Index), state_->mcolTexts.size())];
}

std::vector<std::string> FrameV2::Texts() const
{
    return state_->mcolTexts;
}

std::string FrameV2::URL() const
{
    return state_->msURL;
}

std::string FrameV2::Owner() const
{
    // A parsed owner is stored either here or as the email, depending on the frame's layout, so at
    // least one of the two is empty.
    return state_->msOwner;
}

std::string FrameV2::Email() const
{
    return state_->msEmail;
}

std::int32_t FrameV2::Rating() const
{
    return state_->mlRating;
}

double FrameV2::Counter() const
{
    return state_->mdCounter;
}

std::string FrameV2::MIMEType() const
{
    return state_->msMIMEType;
}

std::int32_t FrameV2::PictureType() const
{
    return state_->mlPictureType;
}

ByteString FrameV2::Data() const
{
    return DataView().ToBytes();
}

ByteView FrameV2::DataView() const
{
    // The data field runs from its offset to the end of the body, which is why no separate length
    // is kept for it.
    return state_->BodyBytes().Sub(state_->mlDataOffset);
}

std::int32_t FrameV2::DataSize() const
{
    // A deferred body is asked for its length directly, without going through BodyBytes and the
    // fetch that it brings.
    const std::size_t body = state_->mDeferredBody ? state_->mDeferredBody->size() : state_->mBody.size();
    // Limiting the offset to the body's length keeps the unsigned subtraction from wrapping: a
    // body of 10 with an offset of 12 gives 0, not a huge number.
    const std::size_t data = body - std::min<std::size_t>(state_->mlDataOffset, body);
    return static_cast<std::int32_t>(std::min<std::size_t>(data, 0x7FFFFFFF));
}

std::string FrameV2::Identifier() const
{
    if (Catalogue::KindOf(ID()) != FrameKind::UniqueFileIdentifier)
        return {};
    // One byte outside printable ASCII (0x20 to 0x7E) makes the whole identifier empty text; Data
    // still gives the raw bytes in that case.
    const ByteView data = DataView();
    if (!std::all_of(data.begin(), data.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
        return {};
    return std::string(data.begin(), data.end());
}

ByteString FrameV2::Body() const
{
    return state_->BodyBytes().ToBytes();
}

ByteView FrameV2::BodyView() const
{
    return state_->BodyBytes();
}

namespace {

// The fields of a frame; none for a frame kept as raw bytes.
const id3v2::FrameBody& FieldsOf(const std::shared_ptr<const id3v2::FrameBody>& body)
{
    // The static object outlives the call, so the returned reference stays valid.
    static const id3v2::FrameBody none;
    return body ? *body : none;
}

// The big-endian peak as a share of full scale, as mutagen gives it.
double PeakShare(const id3v2::VolumeChannel& channel)
{
    if (channel.peakBits == 0)
        return 0;
    // Summing in a double means that a peak longer than eight bytes loses low digits instead of
    // overflowing an integer.
    double value = 0;
    for (const std::uint8_t byte : channel.peak)
        value = value * 256 + byte;
    // The low bits of the last byte beyond the peak's bits are no part of it.
    const int unused = static_cast<int>(channel.peak.size() * 8) - channel.peakBits;
    // A peak of 0x40 0x00 with 16 bits is 16384 with none unused, and 16384 / 2^15 gives 0.5. The
    // same bytes with 12 bits leave 4 unused, and 2^-4 times 2^-11 gives 0.5 again.
    return std::ldexp(value, -unused - (channel.peakBits - 1));
}

// These are separate bits of one flags byte, so 0x03 means both top level and ordered.
constexpr std::uint8_t kTopLevel = 0x02;
constexpr std::uint8_t kOrdered = 0x01;

} // namespace

std::string FrameV2::FileName() const
{
    return FieldsOf(state_->mFields).fileName;
}

std::int32_t FrameV2::TimeFormat() const
{
    return FieldsOf(state_->mFields).timeFormat;
}

std::int32_t FrameV2::ContentType() const
{
    return FieldsOf(state_->mFields).contentType;
}

std::vector<FrameV2::TimedText> FrameV2::SyncedTexts() const
{
    std::vector<TimedText> texts;
    // Times are handed on unconverted, in the unit that TimeFormat names.
    for (const id3v2::SyncedText& synced : FieldsOf(state_->mFields).synced)
        texts.push_back({synced.time, synced.text});
    return texts;
}

std::vector<FrameV2::Channel> FrameV2::Channels() const
{
    std::vector<Channel> channels;
    // The stored adjustment counts steps of 1/512: 1024 becomes 2.0 and -256 becomes -0.5.
    // Dividing by a double keeps the fraction.
    for (const id3v2::VolumeChannel& channel : FieldsOf(state_->mFields).channels)
        channels.push_back({channel.type, channel.adjustment / 512.0, channel.peakBits, PeakShare(channel)});
    return channels;
}

std::int32_t FrameV2::Symbol() const
{
    return FieldsOf(state_->mFields).symbol;
}

std::string FrameV2::LinkedID() const
{
    return FieldsOf(state_->mFields).linkedId;
}

std::string FrameV2::Price() const
{
    return FieldsOf(state_->mFields).price;
}

std::string FrameV2::Date() const
{
    return FieldsOf(state_->mFields).date;
}

std::int32_t FrameV2::ReceivedAs() const
{
    return FieldsOf(state_->mFields).receivedAs;
}

std::string FrameV2::Seller() const
{
    return FieldsOf(state_->mFields).seller;
}

std::int32_t FrameV2::Interpolation() const
{
    return FieldsOf(state_->mFields).interpolation;
}

std::int32_t FrameV2::PreviewStart() const
{
    return FieldsOf(state_->mFields).previewStart;
}

std::int32_t FrameV2::PreviewLength() const
{
    return FieldsOf(state_->mFields).previewLength;
}

std::string FrameV2::ElementID() const
{
    return FieldsOf(state_->mFields).elementId;
}

double FrameV2::StartTime() const
{
    // chapterTimes holds start time, end time, start offset and end offset in this order; the
    // three getters that follow depend on the same positions.
    return FieldsOf(state_->mFields).chapterTimes[0];
}

double FrameV2::EndTime() const
{
    return FieldsOf(state_->mFields).chapterTimes[1];
}

double FrameV2::StartOffset() const
{
    return FieldsOf(state_->mFields).chapterTimes[2];
}

double FrameV2::EndOffset() const
{
    return FieldsOf(state_->mFields).chapterTimes[3];
}

bool FrameV2::TopLevel() const
{
    return (FieldsOf(state_->mFields).tocFlags & kTopLevel) != 0;
}

bool FrameV2::Ordered() const
{
    return (FieldsOf(state_->mFields).tocFlags & kOrdered) != 0;
}

std::vector<std::string> FrameV2::ChildIDs() const
{
    return FieldsOf(state_->mFields).childIds;
}

std::shared_ptr<FramesV2> FrameV2::EmbeddedFrames() const
{
    // Read-only, so every frame without embedded frames can share one.
    static const std::shared_ptr<FramesV2> none = FramesV2::State::Empty();
    // The result is not null in either case, so a client can loop over it without a test.
    return state_->mEmbedded ? state_->mEmbedded : none;
}

std::string FrameV2::Remark() const
{
    return state_->msRemark;
}

} // namespace kestrel
