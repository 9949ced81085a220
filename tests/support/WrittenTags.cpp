#include "support/WrittenTags.h"

#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "support/FileLayout.h"
#include "support/Preserved.h"

namespace kestrel::test {

using nlohmann::json;

void PrintTo(const FrameAsWritten& frame, std::ostream* out)
{
    *out << frame.id << " (" << frame.size << " bytes)";
}

namespace {

std::uint32_t SizeAt(const Bytes& bytes, std::size_t at, int count, int bitsPerByte)
{
    std::uint32_t size = 0;
    for (int i = 0; i < count; ++i)
        size = size << bitsPerByte | bytes[at + static_cast<std::size_t>(i)];
    return size;
}

} // namespace

std::vector<FrameAsWritten> FramesByTheirSizes(const Bytes& file)
{
    std::vector<FrameAsWritten> frames;
    if (file.size() < 10 || Slice(file, 0, 3) != FromText("ID3")) {
        ADD_FAILURE() << "no ID3v2 tag at the start of the file";
        return frames;
    }
    const int major = file[3];
    // The codec writes no unsynchronisation and no extended header.
    EXPECT_EQ(file[5] & 0xC0, 0) << "a written tag with header flags " << int{file[5]};
    const std::size_t end = std::min<std::size_t>(10 + SizeAt(file, 6, 4, 7), file.size());
    const std::size_t idSize = major == 2 ? 3 : 4;
    const std::size_t headerSize = major == 2 ? 6 : 10;
    std::size_t at = 10;
    while (end - at >= headerSize && file[at] != 0) {
        const std::uint32_t size = major == 2   ? SizeAt(file, at + 3, 3, 8)
                                   : major == 4 ? SizeAt(file, at + 4, 4, 7)
                                                : SizeAt(file, at + 4, 4, 8);
        if (size > end - at - headerSize) {
            ADD_FAILURE() << "a frame runs past the tag at " << at;
            return frames;
        }
        if (size > 0)
            frames.push_back({std::string(file.begin() + at, file.begin() + at + idSize), size});
        at += headerSize + size;
    }
    EXPECT_TRUE(std::all_of(file.begin() + at, file.begin() + end, [](std::uint8_t b) { return b == 0; }))
        << "bytes other than padding after the frames, at " << at;
    return frames;
}

std::vector<FrameAsWritten> FramesAsTheCodecReads(const std::string& path)
{
    ID3Tag tag;
    EXPECT_EQ(tag.GetID3v2Tag(path), 2);
    std::vector<FrameAsWritten> frames;
    for (const auto& frame : *tag.FramesV2())
        if (frame->Size() > 0)
            frames.push_back({frame->ID(), static_cast<std::uint32_t>(frame->Size())});
    return frames;
}

const std::vector<std::string>& EditedTitles()
{
    static const std::vector<std::string> titles = [] {
        std::string greek;
        for (int i = 0; i < 3000; ++i)
            greek += "\xCE\xA9";
        return std::vector<std::string>{"Edit", std::string(200, 'm'), std::string(3000, 'L'), greek};
    }();
    return titles;
}

std::vector<TitleEdit> EditTitles(const std::string& file, const TempDir& dir, const std::string& stem)
{
    std::vector<TitleEdit> edits;
    for (const std::string& title : EditedTitles()) {
        TitleEdit edit{title, dir.file(stem + "-" + std::to_string(edits.size()) + ".mp3"), {}};
        std::filesystem::copy_file(file, edit.path);
        // Copies of read-only files (the peer files) are for writing.
        std::filesystem::permissions(edit.path,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        edit.outcome = RunIsolated([&] {
            ID3Tag tag;
            tag.GetID3v2Tag(edit.path);
            tag.SetFrameV2("TIT2", Value(edit.title));
            return tag.UpdateID3v2Tag(edit.path);
        });
        edits.push_back(edit);
    }
    return edits;
}

bool ExpectTitleEditReadsBack(const TitleEdit& edit, const Bytes& before, const json& seenBefore, const json& seenAfter,
                              const json& listedAfter)
{
    SCOPED_TRACE("a title of " + std::to_string(edit.title.size()) + " bytes");
    const Bytes after = ReadFile(edit.path);
    EXPECT_FALSE(edit.outcome.crashed) << "the edit crashed or did not return";
    if (edit.outcome.crashed || edit.outcome.result != 0 || edit.outcome.error != 0) {
        EXPECT_EQ(after, before) << "a refused edit (" << edit.outcome.result << ", error " << edit.outcome.error
                                 << ") changed the file";
        return false;
    }
    EXPECT_EQ(FramesAsTheCodecReads(edit.path), FramesByTheirSizes(after));
    ID3Tag reread;
    reread.GetID3v2Tag(edit.path);
    EXPECT_EQ(reread.GetFrameV2("TIT2"), Value(edit.title));

    if (seenBefore.is_object() && seenBefore.contains("error"))
        return true; // mutagen cannot read the file it started from
    ExpectMutagenKeptBut(seenBefore, seenAfter, "TIT2");
    std::vector<std::vector<std::string>> titles;
    for (const json& frame : listedAfter.at("frames"))
        if (frame.at("id") == "TIT2")
            titles.push_back(frame.at("texts"));
    EXPECT_EQ(titles, std::vector<std::vector<std::string>>{{edit.title}}) << "the titles mutagen reads";
    return true;
}

} // namespace kestrel::test
