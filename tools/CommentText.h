#pragma once

#include <string>

namespace kestrel {
class CommentsV2;
}

namespace kestrel::tool {

// Gives the comment with this description the text (of those, the one in
// the language given, else the first), or adds one when there is none: a
// tag holds one comment per description, as in other tag editors. An empty text removes the comment. A language (three
// letters) goes to the comment; none gives a new comment "XXX", the code of an unknown language, and leaves an existing
// one's as it is.
void SetCommentText(CommentsV2& comments, const std::string& description, const std::string& text,
                    const std::string& language = "");

} // namespace kestrel::tool
