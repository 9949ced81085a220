/*
 * Keeps the comments of a tag in order and records the keys of removed ones. Items arrive through
 * Add, which marks them new, or through AddFromFrame, which gives them the key of their frame.
 * Remove and Clear pass that key to the deleted list through the shared ItemList helpers.
 */
#include <kestrel/CommentsV2.h>

#include "collections/ItemList.h"

namespace kestrel {

std::string CommentsV2::Add(const std::string& Comment, const std::string& Description, const std::string& Language)
{
    auto item = std::shared_ptr<CommentV2>(new CommentV2());
    item->IsNew(true);
    item->Comment(Comment);
    item->Description(Description);
    item->Language(Language);
    mcolItems.push_back(std::move(item));
    // Returns the text passed in, not the item; use Item with the current Count to reach the new
    // comment.
    return Comment;
}

std::shared_ptr<CommentV2> CommentsV2::Item(const Value& vntIndexKey) const
{
    return mcolItems[detail::ItemPosition(vntIndexKey, mcolItems.size())];
}

std::int32_t CommentsV2::Count() const
{
    return static_cast<std::int32_t>(mcolItems.size());
}

void CommentsV2::Clear()
{
    detail::ClearItems(mcolItems, mcolDeletedKeys, [](const CommentV2& c) -> const std::string& { return c.Key(); });
}

void CommentsV2::Remove(const Value& vntIndexKey)
{
    detail::RemoveItem(mcolItems, mcolDeletedKeys, vntIndexKey,
                       [](const CommentV2& c) -> const std::string& { return c.Key(); });
}

// A comment read from a frame counts as changed from the start, so every
// update writes it back to its frame.
std::shared_ptr<CommentV2> CommentsV2::AddFromFrame(const std::string& text, const std::string& description,
                                                    const std::string& key)
{
    // Not marked as new, unlike in Add. The setters below are what mark it changed.
    auto item = std::shared_ptr<CommentV2>(new CommentV2());
    item->Comment(text);
    item->Description(description);
    item->Key(key);
    mcolItems.push_back(item);
    return item;
}

} // namespace kestrel
