// Rules of the frame engine seen through the public API: a frame outside
// the catalogue keeps its own id and no frame name reaches it by accident;
// unique file identifiers hold their bytes as given; a header that no tag
// can have is no tag, and nothing is written over it; setting a text frame
// leaves one frame of its kind.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using nlohmann::json;
using test::Bytes;
using test::Concat;
using test::FromText;
using test::ID3v2Builder;
using test::kLatin1;
using test::TempDir;
using test::TextBody;

// Puts audio and a trailer behind the tag, so that the engine works on a whole file and a
// comparison of the file also covers what follows the tag.
Bytes InFile(const Bytes& tag)
{
    return Concat({tag, test::AudioFrames(3), test::Trailer("Trailer")});
}

// Brings both ways to report a failure, a returned number and a thrown Error, into one result. An
// exception of another type is not caught and fails the test.
std::int32_t Trapped(const std::function<std::int32_t()>& call)
{
    try {
        return call();
    } catch (const Error& e) {
        return e.number();
    }
}

// TSOP and TDRC are 2.4 frames: in a 2.3 tag they stand outside the catalogue.
Bytes TagWithUncatalogued()
{
    return ID3v2Builder(3)
        .frame("TIT2", TextBody(kLatin1, "Title"))
        .frame("TSOP", TextBody(kLatin1, "Sort artist"))
        .frame("TDRC", TextBody(kLatin1, "2001"))
        .padding(16)
        .build();
}

TEST(UncataloguedFrames, NoNameReachesThem)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    test::WriteFile(file, InFile(TagWithUncatalogued()));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    // Shows first that the tag was read and that lookup by name works; otherwise the empty answers
    // below would prove nothing.
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("Title"));
    // "0" and " 0 " would reach TSOP or TDRC if a lookup took the name for a number and frames
    // outside the catalogue shared the number zero.
    for (const char* name : {"ZZZZ", "", "0", " 0 ", "XYZW"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(tag.GetFrameV2(name).empty()) << "got " << tag.GetFrameV2(name).text();
    }
}

TEST(UncataloguedFrames, SettingANameOutsideTheCatalogueWritesNoFrame)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const std::string original = dir.file("original.mp3");
    test::WriteFile(file, InFile(TagWithUncatalogued()));
    // A second copy that is never updated, so that mutagen's view of the frames before and after
    // can be compared in one call.
    test::WriteFile(original, InFile(TagWithUncatalogued()));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    EXPECT_EQ(tag.SetFrameV2("ZZZZ", Value("x")), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    const json views = test::MutagenViews({original, file});
    EXPECT_EQ(views[file]["frames"], views[original]["frames"]) << "TSOP or TDRC changed, or a frame was added";
    EXPECT_EQ(views[file]["unknown"], json::array());
    // Searches the raw bytes as well, since a frame that mutagen does not list would not show in
    // its views.
    EXPECT_FALSE(test::Contains(test::ReadFile(file), FromText("ZZZZ")));
}

// Must not be empty: a UFID frame made anew gets an empty owner, so just a named one can tell an
// owner that was kept from one that was lost.
const char* const kOwner = "http://musicbrainz.org";

// Mutagen's key for this frame also holds the owner, so the search goes by the beginning of the
// key: rfind at position 0 matches there or not at all. Without a UFID frame the result is empty,
// which equals none of the expected values.
std::string UfidOf(const json& view)
{
    for (const auto& [key, frame] : view["frames"].items())
        if (key.rfind("UFID", 0) == 0)
            return frame;
    return "";
}

TEST(UniqueFileIdentifier, ReadingUndoesTheSpacedFormOfOlderWriters)
{
    // The spaced form has a space after every byte, so "a b c " gives "abc". A single "x" has no
    // space to remove and must come back whole.
    struct Case {
        const char* name;
        std::string stored;
        std::string read;
    } cases[] = {
        {"spaced", "a b c ", "abc"},
        {"as given", "abc", "abc"},
        {"one byte", "x", "x"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".mp3");
        test::WriteFile(file, InFile(ID3v2Builder(3)
                                         .frame("TIT2", TextBody(kLatin1, "Title"))
                                         .frame("UFID", test::UniqueFileIdentifierBody(kOwner, FromText(c.stored)))
                                         .build()));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        EXPECT_EQ(tag.GetFrameV2("UFID").text(), c.read);
    }
}

TEST(UniqueFileIdentifier, WrittenAsGivenWithItsOwnerKept)
{
    TempDir dir;
    const Bytes withUfid = InFile(ID3v2Builder(3)
                                      .frame("TIT2", TextBody(kLatin1, "Title"))
                                      .frame("UFID", test::UniqueFileIdentifierBody(kOwner, FromText("abc")))
                                      .build());
    const Bytes without = InFile(ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Title")).build());
    struct Case {
        const char* name;
        const Bytes* file;
        std::function<void(ID3Tag&)> change;
        std::string ufid; // mutagen's repr afterwards
    } cases[] = {
        {"unchanged", &withUfid, [](ID3Tag&) {}, "UFID(owner='http://musicbrainz.org', data=b'abc')"},
        {"title changed", &withUfid, [](ID3Tag& t) { t.SetFrameV2("TIT2", Value("New")); },
         "UFID(owner='http://musicbrainz.org', data=b'abc')"},
        {"identifier changed", &withUfid, [](ID3Tag& t) { t.SetFrameV2("UFID", Value("xyz")); },
         "UFID(owner='http://musicbrainz.org', data=b'xyz')"},
        {"new", &without, [](ID3Tag& t) { t.SetFrameV2("UFID", Value("abc")); }, "UFID(owner='', data=b'abc')"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".mp3");
        test::WriteFile(file, *c.file);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        c.change(tag);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        files.push_back(file);
    }
    // Mutagen is asked once, after all files are written. Every pass of the loop adds one file and
    // a failed ASSERT leaves the test, so files[i] belongs to cases[i].
    const json views = test::MutagenViews(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(UfidOf(views[files[i]]), cases[i].ufid);
    }
}

// A header of a major version other than 2, 3 and 4, or with a size that is
// not synchsafe: no tag to read, and no tag to write over or remove.
TEST(UnwritableTagHeader, IsNoTagAndIsLeftAsItIs)
{
    // A well-formed 2.3 frame with padding, so that the header alone decides whether this is a
    // tag.
    const Bytes frames = Concat({test::FrameBytes(3, "TIT2", 0, TextBody(kLatin1, "Title")), Bytes(16, 0)});
    const auto size = static_cast<std::uint32_t>(frames.size());
    // The size is right in the three version cases, so nothing but the version is at fault. In the
    // last case the version is good, and size | 0x80 sets the top bit of the lowest byte, which a
    // synchsafe number keeps clear.
    struct Case {
        const char* name;
        Bytes header;
    } cases[] = {
        {"major_version_5", Concat({FromText("ID3"), Bytes{5, 0, 0}, test::SynchSafe(size)})},
        {"major_version_1", Concat({FromText("ID3"), Bytes{1, 0, 0}, test::SynchSafe(size)})},
        {"major_version_255", Concat({FromText("ID3"), Bytes{0xFF, 0, 0}, test::SynchSafe(size)})},
        {"size_not_synchsafe", Concat({FromText("ID3"), Bytes{3, 0, 0}, test::BigEndian(size | 0x80, 4)})},
    };
    const std::vector<std::pair<const char*, std::function<std::int32_t(ID3Tag&, const std::string&)>>> writes = {
        {"update", [](ID3Tag& t, const std::string& f) { return t.UpdateID3v2Tag(f); }},
        {"edit and update",
         [](ID3Tag& t, const std::string& f) {
             t.SetFrameV2("TIT2", Value("New"));
             return t.UpdateID3v2Tag(f);
         }},
        {"remove", [](ID3Tag& t, const std::string& f) { return t.RemoveID3v2Tag(f); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const Bytes before = InFile(Concat({c.header, frames}));
        for (const auto& [writeName, write] : writes) {
            SCOPED_TRACE(std::string(c.name) + "/" + writeName);
            const std::string file = dir.file(std::string(c.name) + ".mp3");
            // Written afresh for each kind of write, so that no case depends on what the one
            // before left behind.
            test::WriteFile(file, before);
            ID3Tag tag;
            EXPECT_EQ(tag.GetID3v2Tag(file), 1);
            EXPECT_FALSE(tag.TagPresentV2());
            // The init-capture gives the lambda a plain name for write, because C++17 does not let
            // a lambda capture a structured binding itself.
            const std::int32_t result = Trapped([&, &write = write] { return write(tag, file); });
            // 0, 1 and 2 are ordinary results of these calls, so any other number, returned or
            // thrown, counts as a refusal.
            EXPECT_TRUE(result != 0 && result != 1 && result != 2) << "no error: " << result;
            EXPECT_EQ(test::ReadFile(file), before) << "the file changed";
        }
    }
}

// Two frames of one text kind (a broken but real case): setting the value
// leaves one frame holding it, so that readers that take the last one see
// the new value too.
TEST(DuplicateTextFrames, SettingTheValueLeavesOneFrame)
{
    struct Case {
        const char* name;
        Bytes tag;
    } cases[] = {
        {"two_titles_v23", ID3v2Builder(3)
                               .frame("TIT2", TextBody(kLatin1, "First"))
                               .frame("TPE1", TextBody(kLatin1, "Artist"))
                               .frame("TIT2", TextBody(kLatin1, "Second"))
                               .padding(16)
                               .build()},
        {"two_titles_v24", ID3v2Builder(4)
                               .frame("TIT2", TextBody(test::kUtf8, "First"))
                               .frame("TPE1", TextBody(test::kUtf8, "Artist"))
                               .frame("TIT2", TextBody(test::kUtf8, "Second"))
                               .padding(16)
                               .build()},
        {"bad_compressed_title_then_a_good_one",
         ID3v2Builder(3)
             .frame("TIT2", Concat({test::BigEndian(40, 4), FromText("\x78\x9c not deflate data")}),
                    test::kV23Compressed)
             .frame("TPE1", TextBody(kLatin1, "Artist"))
             .frame("TIT2", TextBody(kLatin1, "Good"))
             .padding(16)
             .build()},
    };
    TempDir dir;
    std::vector<std::string> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".mp3");
        test::WriteFile(file, InFile(c.tag));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        tag.SetFrameV2("TIT2", Value("New"));
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        const Bytes after = test::ReadFile(file);
        // Counts the frame id in the bytes of the new tag alone. Mutagen's view is an object with
        // one entry for each key, so a second TIT2 could stay hidden there.
        const Bytes newTag = test::Slice(after, 0, test::LayoutOf(after).tag);
        EXPECT_EQ(test::CountOf(newTag, FromText("TIT2")), 1u);
        files.push_back(file);
    }
    const json views = test::MutagenViews(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const json& frames = views[files[i]]["frames"];
        // Fatal, because reading a missing key from a const json object with [] is undefined. The
        // artist is read through value(), whose empty default makes a lost TPE1 an ordinary failed
        // check.
        ASSERT_TRUE(frames.contains("TIT2")) << frames.dump();
        EXPECT_NE(frames["TIT2"].get<std::string>().find("text=['New']"), std::string::npos) << frames["TIT2"];
        EXPECT_NE(frames.value("TPE1", "").find("text=['Artist']"), std::string::npos) << frames.dump();
    }
}

} // namespace
} // namespace kestrel
