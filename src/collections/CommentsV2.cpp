#include <kestrel/CommentsV2.h>

#include "collections/CommentsV2State.h"
#include "collections/ItemList.h"

namespace kestrel {

std::string CommentsV2::Add(const std::string& Comment, const std::string& Description, const std::string& Language)
{
    auto item = std::shared_ptr<CommentV2>(new CommentV2());
    CommentV2::State::Of(*item).mbNew = true;
    item->Comment(Comment);
    item->Description(Description);
    // A new comment keeps an empty language until it is written with "XXX".
    CommentV2::State::Of(*item).msLanguage = Language;
    state_->mcolItems.push_back(std::move(item));
    return Comment;
}

CommentsV2::CommentsV2() : state_(std::make_unique<State>()) {}
CommentsV2::~CommentsV2() = default;

CommentsV2::Items::const_iterator CommentsV2::begin() const
{
    return state_->mcolItems.begin();
}

CommentsV2::Items::const_iterator CommentsV2::end() const
{
    return state_->mcolItems.end();
}

std::shared_ptr<CommentV2> CommentsV2::Item(const Value& vntIndexKey) const
{
    return state_->mcolItems[detail::ItemPosition(vntIndexKey, state_->mcolItems.size())];
}

std::int32_t CommentsV2::Count() const
{
    return static_cast<std::int32_t>(state_->mcolItems.size());
}

void CommentsV2::Clear()
{
    detail::ClearItems(state_->mcolItems, state_->mcolDeletedFrames, State::FrameOf);
}

void CommentsV2::Remove(const Value& vntIndexKey)
{
    detail::RemoveItem(state_->mcolItems, state_->mcolDeletedFrames, vntIndexKey, State::FrameOf);
}

// A comment read from a frame counts as changed from the start, so every
// update writes it back to its frame.
std::shared_ptr<CommentV2> CommentsV2::State::AddFromFrame(const std::string& text, const std::string& description,
                                                           std::uint64_t frame)
{
    auto item = std::shared_ptr<CommentV2>(new CommentV2());
    item->Comment(text);
    item->Description(description);
    CommentV2::State::Of(*item).mhFrame = frame;
    mcolItems.push_back(item);
    return item;
}

} // namespace kestrel
