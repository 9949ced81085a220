// Ratings and play counts: POPM by its e-mail, PCNT, and the stars of
// Windows Media Player.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Ratings.h>

#include <array>
#include <cmath>
#include <optional>

#include "legacy/FrameKinds.h"
#include "legacy/clsID3Frame.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

constexpr std::int32_t kFramePopularimeter = id3v2::NumberOf("POPM");

// The bytes of 0 to 5 stars, and the least byte of each number of stars.
constexpr std::array<std::int32_t, 6> kStarBytes = {0, 1, 64, 128, 196, 255};
constexpr std::array<std::int32_t, 6> kStarFloors = {0, 1, 32, 96, 160, 224};

// The record that stands for the POPM of an e-mail: the first one not
// marked for removal.
const clsID3Frame* RatingRecord(const FrameList* frames, const std::string& email)
{
    if (!frames)
        return nullptr;
    for (const auto& frame : *frames)
        if (!frame->bDeleted && frame->IsOfKind(kFramePopularimeter) && frame->sOwner == email)
            return frame.get();
    return nullptr;
}

struct Rating {
    std::int32_t rating = 0;
    double count = 0;
};

// A record added since the read holds its body; a loaded one is read in
// the listing of the frames, by the same e-mail.
std::optional<Rating> RatingOf(const clsID3Frame& record, const FramesV2* listing)
{
    if (record.oBody) {
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*id3v2::LayoutFor("POPM"), *record.oBody);
        if (!body)
            return std::nullopt;
        return Rating{body->rating, static_cast<double>(body->counter.value_or(0))};
    }
    if (listing)
        for (const std::shared_ptr<FrameV2>& frame : *listing)
            if (Catalogue::KindOf(frame->ID()) == FrameKind::Popularimeter && frame->Email() == record.sOwner)
                return Rating{frame->Rating(), frame->Counter()};
    return std::nullopt;
}

} // namespace

std::int32_t RatingFromStars(std::int32_t Stars)
{
    if (Stars < 0 || Stars > 5)
        throw Error(kInvalidArgument,
                    "Invalid procedure call or argument: " + std::to_string(Stars) + " stars; a rating has 0 to 5");
    return kStarBytes[static_cast<std::size_t>(Stars)];
}

std::int32_t StarsFromRating(std::int32_t Rating)
{
    if (Rating < 0 || Rating > 255)
        throw Error(kInvalidArgument,
                    "Invalid procedure call or argument: the rating " + std::to_string(Rating) + " is not a byte");
    std::int32_t stars = 0;
    while (stars < 5 && Rating >= kStarFloors[static_cast<std::size_t>(stars) + 1])
        ++stars;
    return stars;
}

std::int32_t ID3Tag::GetRatingV2(const std::string& Email) const
{
    const clsID3Frame* record = RatingRecord(state_->colFramesV2.get(), Email);
    const std::optional<Rating> rating = record ? RatingOf(*record, state_->FrameListingV2().get()) : std::nullopt;
    return rating ? rating->rating : 0;
}

double ID3Tag::GetRatingCountV2(const std::string& Email) const
{
    const clsID3Frame* record = RatingRecord(state_->colFramesV2.get(), Email);
    const std::optional<Rating> rating = record ? RatingOf(*record, state_->FrameListingV2().get()) : std::nullopt;
    return rating ? rating->count : 0;
}

std::int32_t ID3Tag::SetRatingV2(const std::string& Email, std::int32_t Rating, double Count)
{
    // The e-mail is a terminated ISO-8859-1 string: a zero byte would end it early.
    if (Rating < 0 || Rating > 255 || Email.empty() || Email.find('\0') != std::string::npos || std::isnan(Count) ||
        Count > 18446744073709549568.0)
        return kInvalidArgument;
    id3v2::FrameBody body;
    body.owner = Email;
    body.rating = static_cast<std::uint8_t>(Rating);
    if (Count >= 0)
        body.counter = static_cast<std::uint64_t>(Count);
    ByteString bytes = id3v2::RenderBody(*id3v2::LayoutFor("POPM"), body, 4);
    for (const auto& frame : state_->Frames())
        if (!frame->bDeleted && frame->IsOfKind(kFramePopularimeter) && frame->sOwner == Email) {
            frame->bChanged = true;
            frame->Delete();
        }
    clsID3Frame& added = state_->AddFrame(kFramePopularimeter, Value(), "");
    added.sOwner = Email;
    added.oBody = std::move(bytes);
    return 0;
}

double ID3Tag::GetPlayCountV2() const
{
    const Value count = GetFrameV2("PCNT");
    return count.kind() == Value::Kind::Number ? count.number() : 0;
}

std::int32_t ID3Tag::SetPlayCountV2(double Count)
{
    if (std::isnan(Count) || Count < 0 || Count > 18446744073709549568.0)
        return kInvalidArgument;
    return SetFrameV2("PCNT", Value(std::floor(Count)));
}

} // namespace kestrel
