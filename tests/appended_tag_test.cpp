// An ID3v2.4 tag appended at the end of the file: read beside the tag at
// the start, shown, and removed.
#include <kestrel/APETag.h>
#include <kestrel/AppendedTag.h>
#include <kestrel/FileSnapshot.h>

#include <gtest/gtest.h>

#include <iostream>

#include <nlohmann/json.hpp>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/TrailerBuilder.h"
#include "support/TrailingBuilders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Concat;
using test::TempDir;

// Two frames in a fixed order: the tests below rely on TIT2 at index 0 and TPE1 at index 1, and on
// the size of these bytes as the size of the tag.
const Bytes kAppended = test::AppendedID3v2({{"TIT2", "Appended title"}, {"TPE1", "Appended artist"}});

// Each case puts the same tag between a different before and after, so the expected offset is the
// length of before, and a removal must leave exactly before followed by after.
TEST(AppendedTag, ReadBesideTheOtherBlocks)
{
    const Bytes audio = test::Audio(3000);
    const Bytes trailer = test::TrailerBuilder().title("Song").bytes();
    const Bytes ape = test::APETagBuilder().item("Artist", "A").bytes();
    struct Case {
        const char* name;
        Bytes before, after;
    } cases[] = {
        {"at the end", audio, {}},
        {"before ID3v1", audio, trailer},
        {"before an APEv2 tag", audio, Concat({ape, trailer})},
        {"after an APEv2 tag", Concat({audio, ape}), trailer},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        test::WriteFile(file, Concat({c.before, kAppended, c.after}));
        // One object serves the whole case: it is filled here and passed again to the last read,
        // after the tag is gone.
        AppendedID3v2Tag tag;
        ASSERT_EQ(ReadAppendedID3v2Tag(file, tag), 0);
        EXPECT_EQ(tag.offset, static_cast<std::int64_t>(c.before.size()));
        EXPECT_EQ(tag.size, static_cast<std::int64_t>(kAppended.size()));
        ASSERT_EQ(tag.frames.size(), 2u);
        EXPECT_EQ(tag.frames[0].id, "TIT2");
        EXPECT_EQ(tag.frames[0].text, "Appended title");
        EXPECT_EQ(tag.frames[1].text, "Appended artist");
        // The snapshot holds it beside "no ID3v2 tag" at the start.
        const FileSnapshot snapshot = ReadFileSnapshot(file);
        EXPECT_FALSE(snapshot.tag);
        // An ASSERT, since the next line dereferences the optional tag.
        ASSERT_TRUE(snapshot.appendedTag);
        EXPECT_EQ(snapshot.appendedTag->frames.size(), 2u);
        APETag read;
        // 0 is expected just where the case has an APEv2 tag, told by length: before is longer
        // than the bare audio, or after is longer than the bare trailer. "before an APEv2 tag"
        // gives 0 through its after; "before ID3v1" has equal lengths on both sides and gives 1.
        EXPECT_EQ(ReadAPETag(file, read), c.before.size() > audio.size() || c.after.size() > trailer.size() ? 0 : 1);

        // The first removal returns 0 and the second 1, as no appended tag is left; the read that
        // follows agrees.
        ASSERT_EQ(RemoveAppendedID3v2Tag(file), 0);
        EXPECT_EQ(test::ReadFile(file), Concat({c.before, c.after}));
        EXPECT_EQ(RemoveAppendedID3v2Tag(file), 1);
        EXPECT_EQ(ReadAppendedID3v2Tag(file, tag), 1);
    }
}

TEST(AppendedTag, FooterWithoutItsHeaderIsNoTag)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    Bytes broken = kAppended;
    // Only the first byte of the copy changes, so "ID3" at its start becomes "XD3" while the
    // footer at the end stays whole. The reader must check both ends before it reports a tag.
    broken[0] = 'X';
    test::WriteFile(file, Concat({test::Audio(3000), broken}));
    AppendedID3v2Tag tag;
    EXPECT_EQ(ReadAppendedID3v2Tag(file, tag), 1);
    EXPECT_TRUE(tag.frames.empty());
}

TEST(AppendedTag, ShowListsItAndRemoveDropsIt)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    const Bytes mp3 = test::UntaggedMp3();
    test::WriteFile(file, Concat({mp3, kAppended}));
    const test::ToolResult shown = test::RunTool({"show", file});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const auto lines = test::OutputLines(shown.out);
    // The text stops before the offset, so the size is checked here but the position is not.
    const std::string appended = "  ID3v2.4 appended (" + std::to_string(kAppended.size()) + " bytes at ";
    // Each text needs to be only the start of some output line: rfind with position 0 matches at
    // the beginning of the line or not at all.
    for (const std::string& line : {std::string("  ID3v2: none"), appended}) {
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&line](const std::string& l) { return l.rfind(line, 0) == 0; }))
            << line << "\n"
            << shown.out;
    }
    EXPECT_NE(shown.out.find("    TIT2  Appended title\n"), std::string::npos) << shown.out;
    const test::ToolResult json = test::RunTool({"show", "--json", file});
    // The JSON for the file is taken from the first line of output.
    const nlohmann::json j = nlohmann::json::parse(test::OutputLines(json.out).at(0));
    // Index 1 is the TPE1 frame, the second one in kAppended.
    EXPECT_EQ(j["id3v2_appended"]["frames"][1]["text"], "Appended artist");

    const test::ToolResult dry = test::RunTool({"remove", "--v2", "-n", file});
    EXPECT_NE(dry.out.find("  appended ID3v2 tag: " + std::to_string(kAppended.size()) + " bytes -> (none)"),
              std::string::npos)
        << dry.out;
    // The same command without -n has to drop the tag and give back the original bytes, with none
    // of the audio lost.
    ASSERT_EQ(test::RunTool({"remove", "--v2", file}).status, 0);
    EXPECT_EQ(test::ReadFile(file), mp3);
}

} // namespace
} // namespace kestrel

namespace kestrel {
namespace {

// Every peer file reads (or has no appended tag); audacious's file ends in
// an ID3v2 tag and an APEv2 tag after it.
TEST(AppendedTag, PeerFiles)
{
    std::string folder;
    const std::vector<std::string> files = test::PeerFiles(&folder);
    if (files.empty())
        GTEST_SKIP() << "no peer files in " << folder;
    int read = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        AppendedID3v2Tag tag;
        const std::int32_t r = ReadAppendedID3v2Tag(file, tag);
        // 0 and 1 are both fine for a file of unknown content; any other result is an error and is
        // printed with the file's name.
        EXPECT_TRUE(r == 0 || r == 1) << r;
        if (r != 0)
            continue;
        ++read;
        std::cout << "[   NOTE   ] " << file << ": appended ID3v2." << tag.version << ", " << tag.frames.size()
                  << " frames\n";
    }
    // At least one file must yield a tag, or a reader that finds none anywhere would pass.
    EXPECT_GT(read, 0);
}

} // namespace
} // namespace kestrel
