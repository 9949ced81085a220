/*
 * Keeps the ordered list of chapters, edits it, and works out what an update has to write. Adding,
 * removing and moving raise the collection's own flag, while the chapters and the table of
 * contents carry theirs; Changed joins them. Chapters and tables share one space of element ids,
 * which Add and NewTable check through IdTaken. MainTableEntries turns the list's order into the
 * child ids of the main table.
 */
#include <kestrel/ChaptersV2.h>
#include <kestrel/Error.h>

#include <algorithm>
#include <unordered_set>

#include "collections/ChaptersV2State.h"
#include "collections/ItemList.h"
#include "core/Latin1.h"

namespace kestrel {

namespace {

// Element ids are terminated ISO-8859-1 strings; readers keep them short.
constexpr std::size_t kLongestElementID = 255;

// Length is counted in ISO-8859-1 bytes, not UTF-8 ones: 255 times é passes, though the text takes
// 510 bytes. Fits comes before FromUtf8 so that only text the encoding holds is converted. A zero
// byte would end the terminated id early.
bool IsWritableElementID(const std::string& id)
{
    return !id.empty() && id.find('\0') == std::string::npos && latin1::Fits(id) &&
           latin1::FromUtf8(id).size() <= kLongestElementID;
}

} // namespace

ChaptersV2::ChaptersV2() : state_(std::make_unique<State>()) {}
ChaptersV2::~ChaptersV2() = default;

std::shared_ptr<ChapterV2> ChaptersV2::Add(double StartTime, double EndTime, const std::string& Title,
                                           const std::string& ElementID)
{
    // Numbers, order and id are all checked before the list is touched, so a refused call leaves
    // the collection as it was. Equal times pass.
    const std::uint32_t start = chapters::ChapterNumber(StartTime), end = chapters::ChapterNumber(EndTime);
    if (end < start)
        throw Error(kInvalidArgument, "Invalid argument: the chapter ends before it starts");
    std::string id = ElementID;
    if (id.empty()) {
        // Numbering starts at the count and climbs past ids in use: with chp0 and chp2 present,
        // chp2 is tried first and chp3 is taken. The test for an empty id forces the first round.
        for (std::size_t n = state_->mcolItems.size(); id.empty() || state_->IdTaken(id); ++n)
            id = "chp" + std::to_string(n);
    } else if (!IsWritableElementID(id) || state_->IdTaken(id)) {
        throw Error(kInvalidArgument, "Invalid argument: the element id \"" + id +
                                          "\" is taken or cannot be written (ISO-8859-1, 1 to 255 characters)");
    }
    auto item = ChapterV2::State::New();
    ChapterV2::State& added = ChapterV2::State::Of(*item);
    added.msElementID = id;
    added.mTimes[0] = start;
    added.mTimes[1] = end;
    added.mFields.title = Title;
    added.mbChanged = true;
    state_->mcolItems.push_back(item);
    state_->mbChanged = true;
    return item;
}

std::shared_ptr<ChapterV2> ChaptersV2::Item(const Value& vntIndexKey) const
{
    return state_->mcolItems[detail::ItemPosition(vntIndexKey, state_->mcolItems.size())];
}

std::int32_t ChaptersV2::Count() const
{
    return static_cast<std::int32_t>(state_->mcolItems.size());
}

void ChaptersV2::Remove(const Value& vntIndexKey)
{
    const std::size_t position = detail::ItemPosition(vntIndexKey, state_->mcolItems.size());
    state_->mcolItems.erase(state_->mcolItems.begin() + static_cast<std::ptrdiff_t>(position));
    state_->mbChanged = true;
}

void ChaptersV2::Clear()
{
    // This must come before the list is emptied, or nothing would show that it held chapters.
    // Clearing an empty list raises no flag but keeps one already set.
    state_->mbChanged = state_->mbChanged || !state_->mcolItems.empty();
    state_->mcolItems.clear();
}

void ChaptersV2::Move(const Value& From, const Value& To)
{
    Items& items = state_->mcolItems;
    const std::size_t from = detail::ItemPosition(From, items.size());
    const std::size_t to = detail::ItemPosition(To, items.size());
    if (from == to)
        return;
    const auto first = items.begin();
    // To is the position the chapter has afterwards. In a b c d e, moving 1 to 3 rotates b c d by
    // one and gives a c d b e; moving 3 to 1 gives a d b c e.
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    state_->mbChanged = true;
}

std::shared_ptr<TableOfContentsV2> ChaptersV2::TableOfContents() const
{
    return state_->mToc;
}

ChaptersV2::Items::const_iterator ChaptersV2::begin() const
{
    return state_->mcolItems.begin();
}

ChaptersV2::Items::const_iterator ChaptersV2::end() const
{
    return state_->mcolItems.end();
}

bool ChaptersV2::State::Changed() const
{
    return mbChanged || (mToc && TableOfContentsV2::State::Of(*mToc).mbChanged) ||
           std::any_of(mcolItems.begin(), mcolItems.end(),
                       [](const auto& item) { return ChapterV2::State::Of(*item).mbChanged; });
}

bool ChaptersV2::State::IdTaken(const std::string& id) const
{
    const auto named = [&](const auto& item) { return ChapterV2::State::Of(*item).msElementID == id; };
    // Tables count as well as chapters, because a table's entries name either kind by id alone and
    // a shared id would be ambiguous.
    return std::any_of(mcolItems.begin(), mcolItems.end(), named) ||
           (mToc && TableOfContentsV2::State::Of(*mToc).msElementID == id) ||
           std::find(mcolOtherTocIDs.begin(), mcolOtherTocIDs.end(), id) != mcolOtherTocIDs.end();
}

std::vector<std::string> ChaptersV2::State::MainTableEntries() const
{
    const std::unordered_set<std::string> elsewhere(mcolListedElsewhere.begin(), mcolListedElsewhere.end());
    const std::unordered_set<std::string> tables(mcolOtherTocIDs.begin(), mcolOtherTocIDs.end());
    std::unordered_set<std::string> listed;
    std::vector<std::string> entries;
    for (const auto& item : mcolItems) {
        const std::string& id = ChapterV2::State::Of(*item).msElementID;
        // The insert reports false for an id already entered, so a repeated one is listed once.
        // Chapters a, b, a with b listed by another table give just a.
        if (elsewhere.count(id) == 0 && listed.insert(id).second)
            entries.push_back(id);
    }
    // Of the old entries only those naming another table are carried over. Chapters still present
    // were entered above, and the id of a removed one must not come back.
    if (mToc)
        for (const std::string& id : TableOfContentsV2::State::Of(*mToc).mcolChildIDs)
            if (tables.count(id) != 0 && listed.insert(id).second)
                entries.push_back(id);
    return entries;
}

TableOfContentsV2::State ChaptersV2::State::NewTable() const
{
    TableOfContentsV2::State toc;
    // The state starts out with the id toc, so the loop runs only if that is in use, then tries
    // toc1, toc2 and on. The table is returned by value and mToc stays as it is.
    for (std::size_t n = 1; IdTaken(toc.msElementID); ++n)
        toc.msElementID = "toc" + std::to_string(n);
    return toc;
}

} // namespace kestrel
