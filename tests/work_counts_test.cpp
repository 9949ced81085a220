// The work that a read and an update do, counted by the codec's work
// counters: a read parses the tag once and each body at most once; an
// update parses the tag at most once (not at all on the tag the object
// read), checks the rendered tag once, and parses no body of a frame the
// client did not touch.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <cstring>
#include <functional>
#include <string>

#include "id3v2/WorkCounters.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

constexpr std::size_t kFrames = 11;

// Eleven frames, every one of a kind whose body Kestrel reads: texts, two
// comments, a cover, a user text and a private frame; padding for in-place
// writes, then bytes that stand for the audio.
Bytes Song(int version)
{
    const Bytes tag = ID3v2Builder(version)
                          .frame("TIT2", TextBody(kLatin1, "Title"))
                          .frame("TPE1", TextBody(kLatin1, "Artist"))
                          .frame("TALB", TextBody(kLatin1, "Album"))
                          .frame("TRCK", TextBody(kLatin1, "3/12"))
                          .frame("TCON", TextBody(kLatin1, "Jazz"))
                          .frame("TCOM", TextBody(kLatin1, "Composer"))
                          .frame("COMM", CommentBody(kLatin1, "eng", "", "First comment"))
                          .frame("COMM", CommentBody(kLatin1, "deu", "zwei", "Second comment"))
                          .frame("APIC", PictureBody(kLatin1, "image/png", 3, "", Numbered(30000, 5)))
                          .frame("TXXX", UserTextBody(kLatin1, "mood", "calm"))
                          .frame("PRIV", Concat({FromText("owner"), Bytes{0}, Numbered(64, 9)}))
                          .padding(512)
                          .build();
    return Concat({tag, Numbered(4096, 1)});
}

struct Work {
    std::uint64_t tagParses, bodyParses, tagChecks;
};

// What `step` cost.
Work Cost(const std::function<void()>& step)
{
    const auto before = id3v2::Work().snapshot();
    step();
    const auto after = id3v2::Work().snapshot();
    return {after.tagParses - before.tagParses, after.bodyParses - before.bodyParses,
            after.tagChecks - before.tagChecks};
}

std::string TitleOf(const std::string& file)
{
    ID3Tag tag;
    EXPECT_EQ(tag.GetID3v2Tag(file), 2);
    return tag.GetFrameV2("TIT2").text();
}

class WorkCounts : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { WriteFile(file, Song(GetParam())); }
    TempDir dir;
    std::string file = dir.file("song.mp3");
};

TEST_P(WorkCounts, AReadParsesTheTagOnceAndEachBodyOnce)
{
    ID3Tag tag;
    const Work read = Cost([&] { ASSERT_EQ(tag.GetID3v2Tag(file), 2); });
    EXPECT_EQ(read.tagParses, 1u);
    EXPECT_EQ(read.bodyParses, kFrames) << "the records and the listing parse each body once between them";
    EXPECT_EQ(read.tagChecks, 0u);

    // What a client then asks of the object is answered from what was read.
    const Work asked = Cost([&] {
        EXPECT_EQ(tag.GetFrameV2("TALB").text(), "Album");
        EXPECT_EQ(tag.FramesV2()->Count(), static_cast<std::int32_t>(kFrames));
        for (const auto& frame : *tag.FramesV2())
            EXPECT_GT(frame->Body().size(), 0u);
        for (const auto& picture : *tag.PicturesV2())
            EXPECT_EQ(picture->Bytes(), Numbered(30000, 5));
        EXPECT_EQ(tag.CommentsV2()->Count(), 2);
    });
    EXPECT_EQ(asked.tagParses + asked.bodyParses + asked.tagChecks, 0u);
}

// One frame changed: the tag the object read is not parsed again, the new
// tag is checked once, and of the bodies only the changed frame's is read
// (from the written tag, for its listing).
TEST_P(WorkCounts, AnUpdateOfOneFrameChecksOnceAndParsesOnlyThatFrame)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    const struct {
        const char* name;
        std::function<void()> change;
        std::uint64_t bodies;
    } edits[] = {
        {"a text", [&] { tag.SetFrameV2("TIT2", Value("New title")); }, 1},
        {"a comment", [&] { tag.CommentsV2()->Item(Value(2))->Comment("Changed"); }, 1},
        {"the cover's type", [&] { tag.PicturesV2()->Item(Value(1))->PictureType(4); }, 1},
        {"nothing", [] {}, 0},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.change();
        // The listing of the written tag is made when first asked: asked here.
        const Work update = Cost([&] {
            ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
            EXPECT_GT(tag.FramesV2()->Count(), 0);
        });
        EXPECT_EQ(update.tagParses, 0u) << "the file still holds the tag the object read or wrote";
        EXPECT_EQ(update.tagChecks, edit.bodies) << "a rendered tag is checked once; an unchanged one is none";
        EXPECT_EQ(update.bodyParses, edit.bodies);
    }

    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2").text(), "New title");
    EXPECT_EQ(reread.CommentsV2()->Item(Value(2))->Comment(), "Changed");
    EXPECT_EQ(reread.PicturesV2()->Item(Value(1))->PictureType(), 4);
    EXPECT_EQ(reread.PicturesV2()->Item(Value(1))->Bytes(), Numbered(30000, 5));
    EXPECT_EQ(reread.GetFrameV2("TALB").text(), "Album");
    EXPECT_EQ(reread.FramesV2()->Count(), static_cast<std::int32_t>(kFrames));
}

// Another writer changed the tag after the read: the update parses the
// file's tag once, pairs the records with its frames as read, and keeps
// what the other writer wrote to a frame this client did not touch.
TEST_P(WorkCounts, AnUpdateOfAFileChangedSinceTheReadParsesItOnce)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    {
        ID3Tag other;
        ASSERT_EQ(other.GetID3v2Tag(file), 2);
        other.SetFrameV2("TALB", Value("Other album"));
        ASSERT_EQ(other.UpdateID3v2Tag(file), 0);
    }
    tag.SetFrameV2("TIT2", Value("Mine"));
    const Work update = Cost([&] { ASSERT_EQ(tag.UpdateID3v2Tag(file), 0); });
    EXPECT_EQ(update.tagParses, 1u);
    EXPECT_EQ(update.tagChecks, 1u);

    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2").text(), "Mine");
    EXPECT_EQ(reread.GetFrameV2("TALB").text(), "Other album");
}

// A preview renders the update without writing it and without touching the
// object: the update that follows writes exactly what was pending.
TEST_P(WorkCounts, APreviewLeavesTheObjectAsItWas)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.SetFrameV2("TIT2", Value("Previewed"));
    tag.CommentsV2()->Add("Pending comment");
    const Bytes before = ReadFile(file);
    const Work preview = Cost([&] { EXPECT_EQ(tag.DroppedByUpdateV2(file), ""); });
    EXPECT_EQ(preview.tagParses, 0u);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(tag.GetFrameV2("TIT2").text(), "Previewed");
    EXPECT_EQ(tag.CommentsV2()->Count(), 3);

    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2").text(), "Previewed");
    ASSERT_EQ(reread.CommentsV2()->Count(), 3);
    EXPECT_EQ(reread.CommentsV2()->Item(Value(3))->Comment(), "Pending comment");
    EXPECT_EQ(reread.FramesV2()->Count(), static_cast<std::int32_t>(kFrames + 1));
}

// Updates one after the other on one object: each starts from the document
// of the tag the one before wrote, and records added by one are rewritten
// or removed by the next, never doubled.
TEST_P(WorkCounts, UpdatesInARowStartFromTheTagWritten)
{
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    tag.CommentsV2()->Add("Added", "new");
    tag.SetFrameV2("TIT2", Value("One"));
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    tag.CommentsV2()->Item(Value(3))->Comment("Added, then changed");
    tag.SetFrameV2("TIT2", Value("Two"));
    const Work second = Cost([&] { ASSERT_EQ(tag.UpdateID3v2Tag(file), 0); });
    EXPECT_EQ(second.tagParses, 0u);
    tag.CommentsV2()->Remove(Value(1));
    const Work third = Cost([&] { ASSERT_EQ(tag.UpdateID3v2Tag(file), 0); });
    EXPECT_EQ(third.tagParses, 0u);

    ID3Tag reread;
    ASSERT_EQ(reread.GetID3v2Tag(file), 2);
    EXPECT_EQ(reread.GetFrameV2("TIT2").text(), "Two");
    ASSERT_EQ(reread.CommentsV2()->Count(), 2);
    EXPECT_EQ(reread.CommentsV2()->Item(Value(1))->Comment(), "Second comment");
    EXPECT_EQ(reread.CommentsV2()->Item(Value(2))->Comment(), "Added, then changed");
    EXPECT_EQ(reread.FramesV2()->Count(), static_cast<std::int32_t>(kFrames));
    EXPECT_EQ(TitleOf(file), "Two");
}

INSTANTIATE_TEST_SUITE_P(Versions, WorkCounts, ::testing::Values(3, 4),
                         [](const auto& info) { return "v2" + std::to_string(info.param); });

} // namespace
} // namespace kestrel::test
