/*
 * Moves chapters between the collection that clients edit and the frame records of the tag. The
 * collection is made on first use from the document, less the frames marked for removal.
 * ChaptersToFrames turns its changes into deleted and added CHAP and CTOC records, and
 * ChaptersAfterWrite then reloads it from the document written. Frame handles tie the items to the
 * records, with 0 for an item or record that has no frame in the document.
 */
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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

std::shared_ptr<kestrel::ChaptersV2> ID3Tag::State::ChaptersLeft() const
{
    std::vector<id3v2::FrameHandle> removed;
    // While there is no list of records, no frame can be marked in it, and the document's chapters
    // are taken whole.
    if (colFramesV2)
        for (const auto& frame : *colFramesV2)
            if (frame->bDeleted && frame->hFrame != 0)
                removed.push_back(frame->hFrame);
    return kestrel::ChaptersV2::State::FromDocument(docV2.get(), removed);
}

const std::shared_ptr<kestrel::ChaptersV2>& ID3Tag::State::Chapters()
{
    if (!colChaptersV2)
        colChaptersV2 = ChaptersLeft();
    return colChaptersV2;
}

void ID3Tag::State::ChaptersAfterRemoval(bool chaptersRemoved)
{
    // With no collection made and no chapter removed there is nothing to bring into step: a
    // collection made later leaves out the marked frames by itself.
    if (!colChaptersV2 && !chaptersRemoved)
        return;
    kestrel::ChaptersV2::State& own = kestrel::ChaptersV2::State::Of(*Chapters());
    if (!own.Changed()) {
        // Only the state is replaced, so a client that holds the collection sees the chapters that
        // remain.
        own = std::move(kestrel::ChaptersV2::State::Of(*ChaptersLeft()));
    } else {
        // The changes stay; the items of the frames removed go with them.
        std::unordered_set<id3v2::FrameHandle> removed;
        for (const auto& frame : Frames())
            if (frame->bDeleted && frame->hFrame != 0)
                removed.insert(frame->hFrame);
        // Chapters without a frame have handle 0, which the set never holds, so they stay.
        std::erase_if(own.mcolItems,
                      [&](const auto& item) { return removed.count(ChapterV2::State::Of(*item).mhFrame) != 0; });
        if (own.mToc && removed.count(TableOfContentsV2::State::Of(*own.mToc).mhFrame) != 0)
            own.mToc.reset();
    }
    // The table of contents must no longer list the chapters removed.
    own.mbChanged = own.mbChanged || chaptersRemoved;
}

std::shared_ptr<kestrel::ChaptersV2> ID3Tag::ChaptersV2()
{
    return state_->Chapters();
}

// An edited chapter is replaced, not altered in place. With chapters of frames 5, 6 and 7, where 6
// is edited and 7 taken out of the collection, `kept` is {5}: the records of 6 and 7 are deleted,
// one CHAP is added for the edited chapter, and the main table is written anew.
void ID3Tag::State::ChaptersToFrames(std::uint8_t major)
{
    if (!colChaptersV2)
        return;
    const kestrel::ChaptersV2::State& chapters = kestrel::ChaptersV2::State::Of(*colChaptersV2);
    if (!chapters.Changed())
        return;
    std::unordered_set<id3v2::FrameHandle> kept;
    for (const auto& item : chapters.mcolItems) {
        const ChapterV2::State& chapter = ChapterV2::State::Of(*item);
        if (!chapter.mbChanged && chapter.mhFrame != 0)
            kept.insert(chapter.mhFrame);
    }
    // Only the main table is replaced; other CTOC records stay. A handle of 0 matches nothing,
    // since the loop skips records without a frame.
    const id3v2::FrameHandle table = chapters.mToc ? TableOfContentsV2::State::Of(*chapters.mToc).mhFrame : 0;
    for (const auto& frame : Frames()) {
        if (frame->bDeleted || frame->hFrame == 0)
            continue;
        const bool chapter = IsRecordOf(*frame, "CHAP") && kept.count(frame->hFrame) == 0;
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
    // Any old main table has been deleted above, so returning here leaves the tag without one.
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
    std::unordered_map<std::string, std::shared_ptr<ChapterV2>> held;
    // Of several items with one element id, emplace keeps the first.
    for (const auto& item : own.mcolItems)
        held.emplace(ChapterV2::State::Of(*item).msElementID, item);
    for (auto& item : fresh.mcolItems) {
        const auto found = held.find(ChapterV2::State::Of(*item).msElementID);
        if (found == held.end())
            continue;
        ChapterV2::State::Of(*found->second) = std::move(ChapterV2::State::Of(*item));
        item = std::move(found->second);
        // Each held item is used once: a second written chapter of the same id keeps its fresh
        // object.
        held.erase(found);
    }
    if (own.mToc && fresh.mToc) {
        TableOfContentsV2::State::Of(*own.mToc) = std::move(TableOfContentsV2::State::Of(*fresh.mToc));
        fresh.mToc = own.mToc;
    }
    // The fresh list now has the clients' own objects in the order written. Held items that
    // matched no written chapter leave the collection.
    own = std::move(fresh);
}

} // namespace kestrel
