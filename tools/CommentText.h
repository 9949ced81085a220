#pragma once

#include <string>

namespace kestrel {
class CommentsV2;
}

namespace kestrel::tool {

// Gives the comment with this description the text, or adds one when there
// is none: a tag holds one comment per description, as in other tag
// editors. An empty text removes the comment.
void SetCommentText(CommentsV2& comments, const std::string& description, const std::string& text);

} // namespace kestrel::tool
