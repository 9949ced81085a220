// A tag that the codec writes reads back as it was written, by the codec and
// by mutagen: in an ID3v2.4 tag every frame size is syncsafe, and a size
// whose syncsafe reading leads to the next frame or the padding is never
// taken for one of the plain sizes that iTunes wrote into 2.4 tags, also
// where frames with ids that are no ids sit side by side. iTunes' tags
// still read by their plain sizes.
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "id3v2/Tag.h"
#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"
#include "support/WrittenTags.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// A frame of a 2.4 tag with a plain size, as iTunes wrote them.
Bytes PlainSizedFrame(const std::string& id, const Bytes& body)
{
    return Concat({FromText(id), BigEndian(body.size(), 4), {0, 0}, body});
}

// Tags with repeated frames and frames whose ids are no ids, next to each
// other once the codec merges the repeated ones, as a fuzzer made them:
// a small one and one with more kinds of frames and room to spare.
struct EditedTag {
    const char* name;
    Bytes tag;
};

std::vector<EditedTag> RepeatedFramesAndBrokenIds()
{
    const ID3v2Builder small = ID3v2Builder(4)
                                   .frame("TIT2", TextBody(kLatin1, "Title one"))
                                   .frame("t+lb", FromText("one"))
                                   .frame("TIT2", TextBody(kLatin1, "Title two"))
                                   .frame("a_b1", FromText("two"))
                                   .frame("TDRC", TextBody(kLatin1, "2020"));
    ID3v2Builder large = ID3v2Builder(4)
                             .frame("TIT2", TextBody(kUtf8, "Title one"))
                             .frame("TPE1", TextBody(kUtf16, "Artist one"))
                             .frame("x.y!", FromText("broken id"))
                             .frame("TIT2", TextBody(kUtf8, "Title two"))
                             .frame("TPE1", TextBody(kUtf16, "Artist two"))
                             .frame("ab01", FromText("lower case"))
                             .frame("\x01\x02\x03\x04", FromText("control bytes"))
                             .frame("COMM", CommentBody(kLatin1, "eng", "", "A comment"))
                             .frame("TALB", TextBody(kLatin1, "Album"))
                             .frame("TRCK", TextBody(kLatin1, "3/12"))
                             .frame("TDRC", TextBody(kLatin1, "2020-05-06"));
    const auto padded = [](ID3v2Builder builder, std::size_t size) {
        return builder.padding(size - builder.build().size()).build();
    };
    return {{"123 bytes", padded(small, 123)}, {"693 bytes", padded(large, 693)}};
}

TEST(WrittenTags, RepeatedFramesAndBrokenIdsReadBackAfterTitleEdits)
{
    TempDir dir;
    for (const EditedTag& fixture : RepeatedFramesAndBrokenIds()) {
        SCOPED_TRACE(fixture.name);
        ASSERT_EQ(std::to_string(fixture.tag.size()) + " bytes", fixture.name);
        const std::string source = dir.file(std::string(fixture.name) + ".mp3");
        const Bytes before = Concat({fixture.tag, AudioFrames(4)});
        WriteFile(source, before);
        ASSERT_EQ(FramesAsTheCodecReads(source), FramesByTheirSizes(before));

        // Each title, then a short one over the long one: the next edit
        // starts from what the first wrote.
        const std::vector<TitleEdit> edits = EditTitles(source, dir, fixture.name);
        const std::vector<TitleEdit> again = EditTitles(edits[2].path, dir, std::string(fixture.name) + "-again");
        std::vector<std::string> paths{source};
        for (const std::vector<TitleEdit>* set : {&edits, &again})
            for (const TitleEdit& edit : *set)
                paths.push_back(edit.path);
        const json views = MutagenViews(paths);
        const json listings = MutagenListings(paths);
        for (const std::vector<TitleEdit>* set : {&edits, &again}) {
            for (const TitleEdit& edit : *set) {
                const Bytes start = set == &edits ? before : ReadFile(edits[2].path);
                const json& seen = views.at(set == &edits ? source : edits[2].path);
                ASSERT_TRUE(ExpectTitleEditReadsBack(edit, start, seen, views.at(edit.path), listings.at(edit.path)));
                ID3Tag reread;
                ASSERT_EQ(reread.GetID3v2Tag(edit.path), 2);
                EXPECT_EQ(reread.GetFrameV2("TDRC").text().substr(0, 4), "2020");
            }
        }
    }
}

// Tags in the form the codec writes them, made byte by byte: a title of
// 3000 characters (size 00 00 17 39, plain 0x1739 would run 2944 bytes
// further) and the frames after it, with room behind them where the plain
// reading would end.
TEST(WrittenTags, SyncsafeSizesThatLeadToTheNextFrameAreSyncsafe)
{
    const Bytes title = TextBody(kLatin1, std::string(3000, 'L'));
    ASSERT_EQ(Slice(FrameBytes(4, "TIT2", 0, title), 4, 8), Bytes({0, 0, 0x17, 0x39}));
    const Bytes year = TextBody(kLatin1, "2020");
    struct Case {
        const char* name;
        Bytes tag;
        std::vector<std::string> ids;
    } cases[] = {
        {"broken ids side by side",
         ID3v2Builder(4)
             .frame("TIT2", title)
             .frame("t+lb", FromText("one"))
             .frame("a_b1", FromText("two"))
             .frame("TDRC", year)
             .padding(5000)
             .build(),
         {"TIT2", "t+lb", "a_b1", "TDRC"}},
        {"a broken id before the padding",
         ID3v2Builder(4).frame("TIT2", title).frame("TDRC", year).frame("t+lb", FromText("one")).padding(5000).build(),
         {"TIT2", "TDRC", "t+lb"}},
        // The frames' sizes do not reach the padding, but the title's leads
        // to the next frame.
        {"junk after the frames",
         ID3v2Builder(4)
             .frame("TIT2", title)
             .frame("TPE1", TextBody(kLatin1, "Artist"))
             .frame("TDRC", year)
             .raw(FromText("JUNK!!!!!!"))
             .padding(5000)
             .build(),
         {"TIT2", "TPE1", "TDRC"}},
    };
    TempDir dir;
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        paths.push_back(dir.file(std::to_string(paths.size()) + ".mp3"));
        WriteFile(paths.back(), Concat({c.tag, AudioFrames(2)}));
    }
    const json listings = MutagenListings(paths);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const id3v2::Tag parsed = id3v2::ParseTag(c.tag);
        EXPECT_EQ(parsed.sizeForm, id3v2::SizeForm::SyncSafe);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(paths[i]), 2);
        std::vector<std::string> ids;
        for (const auto& frame : *tag.FramesV2())
            ids.push_back(frame->ID());
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(tag.GetFrameV2("TIT2"), Value(std::string(3000, 'L')));
        EXPECT_EQ(tag.GetFrameV2("TDRC"), Value("2020"));
        std::vector<std::string> mutagenIds;
        for (const json& frame : listings.at(paths[i]).at("frames")) {
            mutagenIds.push_back(frame.at("id"));
            if (frame.at("id") == "TIT2") {
                EXPECT_EQ(frame.at("texts"), json::array({std::string(3000, 'L')}));
            }
        }
        // mutagen leaves out the frames whose ids are no ids.
        std::vector<std::string> validIds;
        std::copy_if(c.ids.begin(), c.ids.end(), std::back_inserter(validIds),
                     [](const std::string& id) { return id[0] == 'T'; });
        EXPECT_EQ(mutagenIds, validIds);
    }
}

// iTunes' 2.4 tags: plain sizes whose syncsafe readings (when the bytes are
// syncsafe at all) end in the middle of a frame, in text, in UTF-16 with
// its zero bytes, or in picture data.
TEST(WrittenTags, PlainSizesOfITunesStillRead)
{
    const Bytes title = TextBody(kLatin1, std::string(255, 't')); // 256: 00 00 01 00, syncsafe 128
    const Bytes artist = TextBody(kUtf16, std::string(182, 'a')); // 367: 00 00 01 6F, syncsafe 239
    const Bytes album = TextBody(kLatin1, std::string(199, 'b')); // 200: 00 00 00 C8, not syncsafe
    const Bytes picture =
        PictureBody(kLatin1, "image/png", 3, "", Repeat(0x42, 1100)); // 1113: 00 00 04 59, syncsafe 601
    struct Case {
        const char* name;
        Bytes tag;
        std::vector<FrameAsWritten> frames;
    } cases[] = {
        {"text frames",
         ID3v2Builder(4)
             .raw(PlainSizedFrame("TIT2", title))
             .raw(PlainSizedFrame("TPE1", artist))
             .raw(PlainSizedFrame("TALB", album))
             .padding(200)
             .build(),
         {{"TIT2", 256}, {"TPE1", 367}, {"TALB", 200}}},
        {"a picture last",
         ID3v2Builder(4).raw(PlainSizedFrame("TIT2", title)).raw(PlainSizedFrame("APIC", picture)).build(),
         {{"TIT2", 256}, {"APIC", static_cast<std::uint32_t>(picture.size())}}},
        {"small frames before a large one",
         ID3v2Builder(4)
             .raw(PlainSizedFrame("TPE1", TextBody(kLatin1, "Artist")))
             .raw(PlainSizedFrame("TIT2", title))
             .padding(3000)
             .build(),
         {{"TPE1", 7}, {"TIT2", 256}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(id3v2::ParseTag(c.tag).sizeForm, id3v2::SizeForm::Plain);
        const std::string path = dir.file("itunes.mp3");
        WriteFile(path, Concat({c.tag, AudioFrames(2)}));
        EXPECT_EQ(FramesAsTheCodecReads(path), c.frames);
        const json listing = MutagenListing(path);
        ASSERT_EQ(listing.at("frames").size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(listing["frames"][i]["id"], c.frames[i].id);
    }
}

// The property over real files: every peer file, its title set to each
// length, reads back as written by the codec and by mutagen.
TEST(WrittenTags, PeerFilesReadBackAfterTitleEditsOfEveryLength)
{
    std::string folder;
    const std::vector<std::string> files = PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files at " << folder;
    TempDir dir;
    std::vector<std::vector<TitleEdit>> edits;
    std::vector<std::string> paths = files;
    for (const std::string& file : files) {
        edits.push_back(EditTitles(file, dir, std::to_string(edits.size())));
        for (const TitleEdit& edit : edits.back())
            paths.push_back(edit.path);
    }
    const json views = MutagenViews(paths);
    const json listings = MutagenListings(paths);
    int written = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const Bytes before = ReadFile(files[i]);
        for (const TitleEdit& edit : edits[i])
            written +=
                ExpectTitleEditReadsBack(edit, before, views.at(files[i]), views.at(edit.path), listings.at(edit.path));
    }
    std::cout << "[   NOTE   ] " << written << " of " << files.size() * EditedTitles().size()
              << " title edits of peer files written and read back\n";
}

} // namespace
} // namespace kestrel::test
