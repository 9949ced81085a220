/*
 * Changes, adds or removes one comment in a single pass that ends at the first exact match of the
 * description.
 */
#include "CommentText.h"

#include <kestrel/CommentsV2.h>

#include <cstdint>

namespace kestrel::tool {

void SetCommentText(CommentsV2& comments, const std::string& description, const std::string& text,
                    const std::string& language)
{
    std::int32_t position = 1;
    for (const auto& comment : comments) {
        if (comment->Description() == description) {
            if (text.empty()) {
                // The position counts from 1 and belongs to the comment just matched; returning at
                // once keeps the loop from going on over a changed collection.
                comments.Remove(Value(position));
                return;
            }
            if (comment->Comment() != text)
                comment->Comment(text);
            if (!language.empty() && comment->Language() != language)
                comment->Language(language);
            return;
        }
        ++position;
    }
    if (!text.empty())
        comments.Add(text, description, language);
}

} // namespace kestrel::tool
