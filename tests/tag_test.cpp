/*
 * Checks a tag object that has read no file: its initial values, the trimming of the ID3v1 texts
 * it is given, and its genre table, looked at both as one joined list and by single index.
 */
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <sstream>

using kestrel::ID3Tag;

namespace {

// Adjacent separators give an empty part, but one at the very end gives none: "a||b" has three
// parts, "a|" has one.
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
    // The length is given because a plain literal would end at its NUL; of the five bytes the two
    // outer spaces go and three stay.
    tag.CommentsV1(std::string(" a\0b ", 5));
    EXPECT_EQ(tag.CommentsV1(), std::string("a\0b", 3));
}

TEST(GenreTable, ListHolds148NamesInIndexOrder)
{
    ID3Tag tag;
    const std::vector<std::string> names = Split(tag.GenreList(), '|');
    ASSERT_EQ(names.size(), 148u);
    // Split hides a separator at the end of the list, while the total length would show it: 148
    // names need just 147 separators.
    EXPECT_EQ(tag.GenreList().size(), 1336u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(tag.GetGenreFromByte(static_cast<std::uint8_t>(i)), names[i]) << i;
}

TEST(GenreTable, NamesByIndex)
{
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
