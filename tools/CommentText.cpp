#include "CommentText.h"

#include <kestrel/CommentsV2.h>

#include <cstdint>
#include <memory>

namespace kestrel::tool {

void SetCommentText(CommentsV2& comments, const std::string& description, const std::string& text,
                    const std::string& language)
{
    // The comment of that description in that language, else the first of
    // that description: a file with comments in several languages keeps
    // the others.
    std::int32_t chosen = 0, position = 1;
    std::shared_ptr<CommentV2> found;
    for (const auto& comment : comments) {
        if (comment->Description() == description &&
            (!found || (!language.empty() && comment->Language() == language && found->Language() != language))) {
            found = comment;
            chosen = position;
        }
        ++position;
    }
    if (!found) {
        if (!text.empty())
            comments.Add(text, description, language);
        return;
    }
    if (text.empty()) {
        comments.Remove(Value(chosen));
        return;
    }
    if (found->Comment() != text)
        found->Comment(text);
    if (!language.empty() && found->Language() != language)
        found->Language(language);
}

} // namespace kestrel::tool
