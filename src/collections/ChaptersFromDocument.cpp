/*
 * Builds the chapter collection from the CHAP and CTOC frames of a parsed tag. FromDocument
 * gathers the frames whose bodies parse, picks one table of contents as the main one and notes
 * what the others list. It then orders the chapters as the main table does, with the unlisted ones
 * after them in document order. ChapterOf and TocOf fill a fresh state whose changed flag stays
 * false, so reading alone gives an update nothing to write.
 */
#include "collections/ChaptersV2State.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kestrel {

namespace {

// CTOC's flag bits.
constexpr std::uint8_t kTopLevel = 2;
constexpr std::uint8_t kOrdered = 1;

// These pointers own nothing and serve only while FromDocument runs; the collection it returns
// keeps the frame's handle instead.
struct ReadFrame {
    const id3v2::DocumentFrame* frame;
    const id3v2::FrameBody* body;
};

} // namespace

std::shared_ptr<ChapterV2> ChaptersV2::State::ChapterOf(const id3v2::DocumentFrame& frame, const id3v2::FrameBody& body,
                                                        std::uint8_t major)
{
    auto item = ChapterV2::State::New();
    ChapterV2::State& chapter = ChapterV2::State::Of(*item);
    chapter.msElementID = body.elementId;
    chapter.mTimes = body.chapterTimes;
    chapter.mEmbedded = body.embedded;
    chapter.mMajor = major;
    // The raw frames are kept beside the fields because EmbeddedChapterFrames reads them again, as
    // version mMajor, to see which fields still hold what was read.
    chapter.mFields = chapters::ReadChapterFields(chapter.mEmbedded, major);
    chapter.mhFrame = frame.handle;
    return item;
}

std::shared_ptr<TableOfContentsV2> ChaptersV2::State::TocOf(const id3v2::DocumentFrame& frame,
                                                            const id3v2::FrameBody& body, std::uint8_t major)
{
    auto toc = TableOfContentsV2::State::New();
    TableOfContentsV2::State& state = TableOfContentsV2::State::Of(*toc);
    state.msElementID = body.elementId;
    // Flags of 3 mean top-level and ordered, 1 ordered only. RenderTocBody puts the same two bits
    // together again.
    state.mbTopLevel = (body.tocFlags & kTopLevel) != 0;
    state.mbOrdered = (body.tocFlags & kOrdered) != 0;
    state.mcolChildIDs = body.childIds;
    state.mEmbedded = body.embedded;
    state.mMajor = major;
    state.mhFrame = frame.handle;
    return toc;
}

std::shared_ptr<ChaptersV2> ChaptersV2::State::FromDocument(const id3v2::Document* document,
                                                            const std::vector<id3v2::FrameHandle>& removed)
{
    auto chapters = New();
    // The caller gets an empty collection here, not null. CHAP and CTOC are defined for ID3v2.3
    // and 2.4 only.
    if (!document || document->version() < 3)
        return chapters;
    State& state = Of(*chapters);
    std::vector<ReadFrame> chaps, tocs;
    const std::unordered_set<id3v2::FrameHandle> gone(removed.begin(), removed.end());
    for (const id3v2::DocumentFrame* frame : document->readFrames()) {
        if (!frame->holds() || gone.count(frame->handle) != 0)
            continue;
        if (frame->name != "CHAP" && frame->name != "CTOC")
            continue;
        // A chapter whose body does not parse stays in the tag as it is.
        if (const id3v2::FrameBody* body = id3v2::BodyOf(*frame))
            (frame->name == "CHAP" ? chaps : tocs).push_back({frame, body});
    }
    const std::uint8_t major = document->version();
    const auto top = std::find_if(tocs.begin(), tocs.end(),
                                  [](const ReadFrame& toc) { return (toc.body->tocFlags & kTopLevel) != 0; });
    // Without a top-level table the first one serves, and without any table main is null. The list
    // no longer grows from here on, so the pointer stays valid and the loop below can tell the
    // main table by address, even if two tables share an id.
    const ReadFrame* main = top != tocs.end() ? &*top : tocs.empty() ? nullptr : &tocs.front();
    for (const ReadFrame& toc : tocs) {
        if (&toc == main)
            continue;
        state.mcolOtherTocIDs.push_back(toc.body->elementId);
        state.mcolListedElsewhere.insert(state.mcolListedElsewhere.end(), toc.body->childIds.begin(),
                                         toc.body->childIds.end());
    }
    std::vector<bool> taken(chaps.size(), false);
    if (main) {
        state.mToc = TocOf(*main->frame, *main->body, major);
        // A tag may hold many chapters: each entry finds its chapter by a
        // lookup, the first of an id that a broken tag gives twice.
        std::unordered_map<std::string, std::size_t> byId;
        // Counting down lets the first chapter of an id write last and win: for ids a, b, a the
        // map ends with a at 0. The test comes before the decrement, so the body sees size - 1
        // down to 0.
        for (std::size_t i = chaps.size(); i-- > 0;)
            byId[chaps[i].body->elementId] = i;
        for (const std::string& child : main->body->childIds) {
            const auto found = byId.find(child);
            // An entry may name another table or a chapter that is not there, and may come twice;
            // a chapter enters the list once, at its first mention.
            if (found == byId.end() || taken[found->second])
                continue;
            taken[found->second] = true;
            state.mcolItems.push_back(ChapterOf(*chaps[found->second].frame, *chaps[found->second].body, major));
        }
    }
    // Chapters that the main table leaves out, among them the later ones of a repeated id, still
    // reach the client.
    for (std::size_t i = 0; i < chaps.size(); ++i)
        if (!taken[i])
            state.mcolItems.push_back(ChapterOf(*chaps[i].frame, *chaps[i].body, major));
    return chapters;
}

} // namespace kestrel
