// Ratings (POPM by e-mail) and play counts (PCNT), read and written against
// mutagen, and the stars of Windows Media Player.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Run with the output path and the ID3v2 version as its arguments. The three POPM frames differ in
// their counter: a small one, one of 2**36 that does not fit 32 bits, and none at all.
const char* const kRatedFixture = R"(
import sys, mutagen.id3 as m
t = m.ID3()
t.add(m.POPM(email='Windows Media Player 9 Series', rating=128, count=7))
t.add(m.POPM(email='other@example.org', rating=255, count=2**36))
t.add(m.POPM(email='nocount@example.org', rating=1))
t.add(m.PCNT(count=42))
t.save(sys.argv[1], v2_version=int(sys.argv[2]))
)";

// Sorting by e-mail makes the result independent of the order of the frames in the tag. A POPM
// without a counter gives None, so null in the JSON, which keeps it apart from a counter of 0.
const char* const kRatings = R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1])
print(json.dumps({'popm': sorted([f.email, f.rating, getattr(f, 'count', None)] for f in t.getall('POPM')),
                  'pcnt': [f.count for f in t.getall('PCNT')]}))
)";

json MutagenRatings(const std::string& path)
{
    const CommandResult r = RunPython(kRatings, {path});
    EXPECT_EQ(r.status, 0);
    return json::parse(r.output);
}

TEST(Ratings, StarsMapToTheBytesWindowsMediaPlayerWrites)
{
    // The index is the number of stars, so each pair is checked both ways: 4 stars give 196, and
    // 196 gives 4 stars.
    const std::int32_t bytes[] = {0, 1, 64, 128, 196, 255};
    for (std::int32_t stars = 0; stars <= 5; ++stars) {
        EXPECT_EQ(RatingFromStars(stars), bytes[stars]);
        EXPECT_EQ(StarsFromRating(bytes[stars]), stars);
    }
    // Other taggers' bytes fall into the ranges of the stars.
    const std::pair<std::int32_t, std::int32_t> between[] = {{31, 1},  {32, 2},  {95, 2},  {96, 3},
                                                             {159, 3}, {160, 4}, {223, 4}, {224, 5}};
    // The pairs sit on both sides of each edge between 1 and 5 stars: 31 is still 1 star and 32
    // already 2, with the next edges at 96, 160 and 224.
    for (const auto& [rating, stars] : between)
        EXPECT_EQ(StarsFromRating(rating), stars) << rating;
    for (const std::int32_t bad : {-1, 6})
        EXPECT_THROW(RatingFromStars(bad), Error);
    for (const std::int32_t bad : {-1, 256})
        EXPECT_THROW(StarsFromRating(bad), Error);
}

// The parameter is the ID3v2 version that mutagen saves the fixture in.
class RatingsMutagen : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(RatingsMutagen, ReadsAndWritesRatingsAndCountsAsMutagenDoes)
{
    const std::string path = MutagenTaggedFile(dir, kRatedFixture, {std::to_string(GetParam())});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    EXPECT_EQ(tag.GetRatingV2(), 128); // Windows Media Player's by default
    EXPECT_EQ(tag.GetRatingCountV2(), 7);
    EXPECT_EQ(tag.GetRatingV2("other@example.org"), 255);
    EXPECT_EQ(tag.GetRatingCountV2("other@example.org"), 68719476736.0); // a counter of five bytes
    // A missing counter reads as 0, and so does the rating of an e-mail that has no frame.
    EXPECT_EQ(tag.GetRatingCountV2("nocount@example.org"), 0);
    EXPECT_EQ(tag.GetRatingV2("nobody@example.org"), 0);
    EXPECT_EQ(tag.GetPlayCountV2(), 42);

    // Refused: nothing changes.
    EXPECT_EQ(tag.SetRatingV2(kDefaultRatingEmail, 256, 1), 5);
    EXPECT_EQ(tag.SetRatingV2(kDefaultRatingEmail, -1, 1), 5);
    EXPECT_EQ(tag.SetRatingV2("", 10, 1), 5);
    EXPECT_EQ(tag.SetPlayCountV2(-1), 5);
    EXPECT_EQ(tag.GetRatingV2(), 128);

    ASSERT_EQ(tag.SetRatingV2(kDefaultRatingEmail, RatingFromStars(4), 8), 0);
    // Leaving the count out writes a POPM without a counter, seen below as null.
    ASSERT_EQ(tag.SetRatingV2("new@example.org", 50), 0); // no play count
    ASSERT_EQ(tag.SetPlayCountV2(4294967296.0), 0);       // past 32 bits
    // The pending values are what the getters give.
    EXPECT_EQ(tag.GetRatingV2(), 196);
    EXPECT_EQ(tag.GetRatingCountV2(), 8);
    EXPECT_EQ(tag.GetRatingV2("new@example.org"), 50);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);

    // Uppercase sorts before lowercase, so the Windows Media Player row comes first. Four rows for
    // three loaded e-mails and one new show that the set rating replaced its frame instead of
    // adding a second.
    const json theirs = MutagenRatings(path);
    // The other e-mails' frames are as they were; one POPM an e-mail.
    EXPECT_EQ(theirs["popm"], json::parse(R"([["Windows Media Player 9 Series", 196, 8], ["new@example.org", 50, null],
                                              ["nocount@example.org", 1, null],
                                              ["other@example.org", 255, 68719476736]])"));
    EXPECT_EQ(theirs["pcnt"], json::array({4294967296}));
    // A fresh tag, so that the values come from the file and not from what was set above.
    ID3Tag back;
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    EXPECT_EQ(back.GetRatingV2(), 196);
    EXPECT_EQ(back.GetRatingCountV2(), 8);
    EXPECT_EQ(back.GetPlayCountV2(), 4294967296.0);
}

INSTANTIATE_TEST_SUITE_P(Versions, RatingsMutagen, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

} // namespace
} // namespace kestrel::test
