#include <kestrel/ID3Tag.h>

#include <algorithm>

#include "collections/ChaptersV2State.h"
#include "legacy/clsID3Frame.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// CHAP and CTOC have no number of the catalogue: their records are of
// kind 0 and carry their ids.
bool IsRecordOf(const clsID3Frame& record, const std::string& id)
{
    return record.eType == 0 && record.sFrameID == id;
}

} // namespace

const std::shared_ptr<kestrel::ChaptersV2>& ID3Tag::State::Chapters()
{
    if (!colChaptersV2) {
        // Frames that RemoveFramesV2 marked are gone for the collection too.
        std::vector<id3v2::FrameHandle> removed;
        if (colFramesV2)
            for (const auto& frame : *colFramesV2)
                if (frame->bDeleted && frame->hFrame != 0)
                    removed.push_back(frame->hFrame);
        colChaptersV2 = kestrel::ChaptersV2::State::FromDocument(docV2.get(), removed);
    }
    return colChaptersV2;
}

std::shared_ptr<kestrel::ChaptersV2> ID3Tag::ChaptersV2()
{
    return state_->Chapters();
}

void ID3Tag::State::ChaptersToFrames(std::uint8_t major)
{
    if (!colChaptersV2)
        return;
    const kestrel::ChaptersV2::State& chapters = kestrel::ChaptersV2::State::Of(*colChaptersV2);
    if (!chapters.Changed())
        return;
    std::vector<id3v2::FrameHandle> kept;
    for (const auto& item : chapters.mcolItems) {
        const ChapterV2::State& chapter = ChapterV2::State::Of(*item);
        if (!chapter.mbChanged && chapter.mhFrame != 0)
            kept.push_back(chapter.mhFrame);
    }
    const id3v2::FrameHandle table = chapters.mToc ? TableOfContentsV2::State::Of(*chapters.mToc).mhFrame : 0;
    for (const auto& frame : Frames()) {
        if (frame->bDeleted || frame->hFrame == 0)
            continue;
        const bool chapter =
            IsRecordOf(*frame, "CHAP") && std::find(kept.begin(), kept.end(), frame->hFrame) == kept.end();
        const bool mainTable = IsRecordOf(*frame, "CTOC") && frame->hFrame == table;
        if (chapter || mainTable) {
            Touch(*frame);
            frame->bChanged = true;
            frame->Delete();
        }
    }
    const auto add = [&](const std::string& frameID, const std::string& elementID, ByteString body) {
        clsID3Frame& record = AddFrame(0, kestrel::Value(), "");
        record.sFrameID = frameID;
        record.sOwner = elementID;
        record.oBody = std::move(body);
    };
    for (const auto& item : chapters.mcolItems) {
        const ChapterV2::State& chapter = ChapterV2::State::Of(*item);
        if (chapter.mbChanged || chapter.mhFrame == 0)
            add("CHAP", chapter.msElementID, kestrel::ChaptersV2::State::RenderChapterBody(chapter, major));
    }
    // A table with no entries left would point at nothing.
    const std::vector<std::string> entries = chapters.MainTableEntries();
    if (entries.empty())
        return;
    const TableOfContentsV2::State toc =
        chapters.mToc ? TableOfContentsV2::State::Of(*chapters.mToc) : chapters.NewTable();
    add("CTOC", toc.msElementID, kestrel::ChaptersV2::State::RenderTocBody(toc, entries, major));
}

void ID3Tag::State::ChaptersAfterWrite()
{
    if (!colChaptersV2)
        return;
    kestrel::ChaptersV2::State& own = kestrel::ChaptersV2::State::Of(*colChaptersV2);
    const std::shared_ptr<kestrel::ChaptersV2> written = kestrel::ChaptersV2::State::FromDocument(docV2.get(), {});
    kestrel::ChaptersV2::State& fresh = kestrel::ChaptersV2::State::Of(*written);
    // Clients may hold the items: each takes the state of the chapter
    // written under its element id.
    for (auto& item : fresh.mcolItems) {
        const std::string& id = ChapterV2::State::Of(*item).msElementID;
        const auto held = std::find_if(own.mcolItems.begin(), own.mcolItems.end(), [&](const auto& old) {
            return old && ChapterV2::State::Of(*old).msElementID == id;
        });
        if (held == own.mcolItems.end())
            continue;
        ChapterV2::State::Of(**held) = std::move(ChapterV2::State::Of(*item));
        item = std::move(*held);
    }
    if (own.mToc && fresh.mToc) {
        TableOfContentsV2::State::Of(*own.mToc) = std::move(TableOfContentsV2::State::Of(*fresh.mToc));
        fresh.mToc = own.mToc;
    }
    own = std::move(fresh);
}

} // namespace kestrel
