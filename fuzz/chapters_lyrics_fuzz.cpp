// Chapters and synchronised lyrics over any bytes taken as a file's
// content, in memory: the chapters collection of the ID3v2 tag (CHAP, CTOC
// and their embedded frames), the synced lyrics of SYLT, a change to both
// rendered by the update, and the same bytes read as a chapter list and as
// LRC text. Nothing may crash, hang or touch memory out of bounds; an
// update that renders must read back with its changes, and a chapter list
// written in ffmpeg's format must read back as the chapters it holds.
#include <kestrel/ChapterText.h>
#include <kestrel/ChaptersV2.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/LRC.h>
#include <kestrel/SyncedLyrics.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kTitle = "Fuzzed chapter";

// Reads every field of every chapter and of the table of contents.
void ReadChapters(const kestrel::ChaptersV2& chapters)
{
    std::size_t seen = 0;
    for (const auto& chapter : chapters) {
        seen += chapter->ElementID().size() + chapter->Title().size() + chapter->Subtitle().size() +
                chapter->URL().size() + chapter->PictureBytes().size() + chapter->PictureMIMEType().size();
        seen += static_cast<std::size_t>(chapter->StartTime() + chapter->EndTime() > 0);
        seen += static_cast<std::size_t>(chapter->StartOffset() + chapter->EndOffset() > 0);
    }
    if (const auto toc = chapters.TableOfContents())
        for (const std::string& child : toc->ChildIDs())
            seen += child.size() + toc->TopLevel() + toc->Ordered();
    if (seen == static_cast<std::size_t>(-1))
        std::abort(); // keeps the reads from being optimised away
}

bool HoldsTitle(const kestrel::ChaptersV2& chapters)
{
    return std::any_of(chapters.begin(), chapters.end(), [](const auto& c) { return c->Title() == kTitle; });
}

void ReadSyncedLyrics(kestrel::ID3Tag& tag)
{
    if (const auto lyrics = tag.GetSyncedLyricsV2())
        for (const auto& line : lyrics->lines)
            if (line.text.size() == static_cast<std::size_t>(-1))
                std::abort();
    (void)tag.GetSyncedLyricsLRCV2();
}

// The chapters and the lyrics changed and rendered; what renders reads back.
void UpdateInMemory(const kestrel::ByteString& content, const std::string& text)
{
    kestrel::ID3Tag tag;
    tag.GetID3v1v2TagFromBytes(content);
    const auto chapters = tag.ChaptersV2();
    ReadChapters(*chapters);
    ReadSyncedLyrics(tag);
    try {
        if (chapters->Count() > 0)
            chapters->Item(kestrel::Value(1.0))->Title(kTitle);
        else
            chapters->Add(0, 1000, kTitle);
    } catch (const kestrel::Error&) {
        return; // a chapter whose title cannot be written
    }
    const bool lyricsSet = tag.SetSyncedLyricsLRCV2(text) == 0;
    kestrel::ByteString updated;
    try {
        updated = tag.UpdatedFileBytes(content);
    } catch (const kestrel::Error&) {
        return;
    }
    kestrel::ID3Tag reread;
    if (reread.GetID3v1v2TagFromBytes(updated) != 2)
        std::abort(); // an update that rendered gives no tag that reads
    const auto written = reread.ChaptersV2();
    ReadChapters(*written);
    if (!HoldsTitle(*written))
        std::abort(); // the chapter's title was not written
    if (lyricsSet)
        ReadSyncedLyrics(reread);
}

void ReadText(std::string_view text)
{
    try {
        (void)kestrel::ParseLRC(text);
    } catch (const kestrel::Error&) {
    }
    kestrel::ChapterText chapters;
    try {
        chapters = kestrel::ParseChapterText(text, 0);
    } catch (const kestrel::Error&) {
        return;
    }
    try {
        if (kestrel::ParseChapterText(kestrel::FormatFFMetadata(chapters.chapters), 0).chapters != chapters.chapters)
            std::abort(); // ffmpeg's format does not carry the chapters read
    } catch (const kestrel::Error&) {
        std::abort(); // the chapters as written do not read
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    UpdateInMemory(kestrel::ByteString(data, data + size), text);
    ReadText(text);
    return 0;
}
