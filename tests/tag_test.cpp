/*
 * Checks the in-memory side of ID3Tag without touching an audio file: default values, trimming by
 * the ID3v1 text setters, move semantics and the genre table. Each test builds its own tag, so no
 * state passes between them. The genre tests compare the joined list with lookup by byte, so the
 * two views of the table must agree.
 */
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <sstream>

using kestrel::ID3Tag;

namespace {

// getline yields no part after a trailing separator: "a|b|" gives two parts, and an empty text
// gives none.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

TEST(TagObject, StartsEmpty)
{
    ID3Tag tag;
    EXPECT_EQ(tag.TitleV1(), "");
    EXPECT_EQ(tag.ArtistV1(), "");
    EXPECT_EQ(tag.AlbumV1(), "");
    EXPECT_EQ(tag.YearV1(), "");
    EXPECT_EQ(tag.CommentsV1(), "");
    EXPECT_EQ(tag.TrackV1(), 0);
    EXPECT_EQ(tag.GenreV1(), 0);
    EXPECT_EQ(tag.FileSize(), 0);
    EXPECT_EQ(tag.Length(), 0.0);
    EXPECT_EQ(tag.Version(), "");
    EXPECT_FALSE(tag.TagPresentV1());
    EXPECT_FALSE(tag.TagPresentV2());
    // Repeated calls must return equal handles, not a fresh collection each time.
    EXPECT_EQ(tag.PicturesV2(), tag.PicturesV2());
    EXPECT_EQ(tag.CommentsV2(), tag.CommentsV2());
}

TEST(TagObject, TextLetsTrimOnlySpaces)
{
    ID3Tag tag;
    tag.TitleV1("  Song  ");
    EXPECT_EQ(tag.TitleV1(), "Song");
    tag.ArtistV1("\tBand\t");
    EXPECT_EQ(tag.ArtistV1(), "\tBand\t");
    tag.AlbumV1("   ");
    EXPECT_EQ(tag.AlbumV1(), "");
    // The explicit length 5 carries the embedded NUL; a plain literal would end at " a".
    tag.CommentsV1(std::string(" a\0b ", 5));
    EXPECT_EQ(tag.CommentsV1(), std::string("a\0b", 3));
}

// A move takes the values, the pending changes and the collections; the
// object moved from is as a new one and stays usable.
TEST(TagObject, MoveTakesEverythingAndLeavesANewObject)
{
    const auto expectNew = [](ID3Tag& tag) {
        EXPECT_EQ(tag.TitleV1(), "");
        EXPECT_EQ(tag.GetUserTextV2("mood"), "");
        EXPECT_EQ(tag.CommentsV2()->Count(), 0);
        EXPECT_FALSE(tag.MP3FilesOnly());
        EXPECT_EQ(tag.GetGenreFromByte(17), "Rock");
    };
    ID3Tag first;
    first.TitleV1("Song");
    first.SetUserTextV2("mood", "calm");
    first.MP3FilesOnly(true);
    first.CommentsV2()->Add("Hello", "note", "eng");
    // Held across both moves to show that the collection itself changes owner and is not copied.
    const auto comments = first.CommentsV2();

    ID3Tag second(std::move(first));
    EXPECT_EQ(second.TitleV1(), "Song");
    EXPECT_EQ(second.GetUserTextV2("mood"), "calm");
    EXPECT_TRUE(second.MP3FilesOnly());
    EXPECT_EQ(second.CommentsV2(), comments);
    expectNew(first);

    // Gives the target a value of its own, which the assignment must discard.
    first.ArtistV1("Band");
    first = std::move(second);
    EXPECT_EQ(first.TitleV1(), "Song");
    EXPECT_EQ(first.ArtistV1(), "");
    EXPECT_EQ(first.CommentsV2(), comments);
    expectNew(second);
}

TEST(GenreTable, ListHolds148NamesInIndexOrder)
{
    ID3Tag tag;
    const std::vector<std::string> names = Split(tag.GenreList(), '|');
    ASSERT_EQ(names.size(), 148u);
    // Catches a trailing separator, which Split would hide from the count.
    EXPECT_EQ(tag.GenreList().size(), 1336u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(tag.GetGenreFromByte(static_cast<std::uint8_t>(i)), names[i]) << i;
}

TEST(GenreTable, NamesByIndex)
{
    // 147 is the last name; 148, just past it, and 255, the largest byte, give an empty string.
    struct Case {
        int index;
        const char* name;
    } cases[] = {{0, "Blues"},   {17, "Rock"},       {67, "Phychedelic"}, {93, "Psychedelic Rock"},
                 {131, "indie"}, {147, "Synth Pop"}, {148, ""},           {255, ""}};
    ID3Tag tag;
    for (const Case& c : cases)
        EXPECT_EQ(tag.GetGenreFromByte(static_cast<std::uint8_t>(c.index)), c.name) << c.index;
}

} // namespace
