#include "CommentText.h"

#include <kestrel/CommentsV2.h>

#include <cstdint>

namespace kestrel::tool {

void SetCommentText(CommentsV2& comments, const std::string& description, const std::string& text)
{
    std::int32_t position = 1;
    for (const auto& comment : comments) {
        if (comment->Description() == description) {
            if (text.empty())
                comments.Remove(Value(position));
            else
                comment->Comment(text);
            return;
        }
        ++position;
    }
    if (!text.empty())
        comments.Add(text, description);
}

} // namespace kestrel::tool
