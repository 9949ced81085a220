/*
 * Holds the texts of one comment behind paired setters and getters. Each setter marks the comment
 * as changed without comparing old and new text, so assigning the same value again also counts as
 * a change.
 */
#include <kestrel/CommentsV2.h>

namespace kestrel {

void CommentV2::Description(std::string sDescription)
{
    mbChanged = true;
    msDescription = std::move(sDescription);
}

std::string CommentV2::Description() const
{
    return msDescription;
}

void CommentV2::Comment(std::string sComment)
{
    mbChanged = true;
    msComment = std::move(sComment);
}

std::string CommentV2::Comment() const
{
    return msComment;
}

void CommentV2::Language(std::string NewLanguage)
{
    mbChanged = true;
    msLanguage = std::move(NewLanguage);
}

std::string CommentV2::Language() const
{
    return msLanguage;
}

} // namespace kestrel
