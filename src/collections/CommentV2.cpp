#include <kestrel/CommentsV2.h>

#include "collections/CommentsV2State.h"

namespace kestrel {

CommentV2::CommentV2() : state_(std::make_unique<State>()) {}
CommentV2::~CommentV2() = default;

void CommentV2::Description(std::string sDescription)
{
    state_->mbChanged = true;
    state_->msDescription = std::move(sDescription);
}

std::string CommentV2::Description() const
{
    return state_->msDescription;
}

void CommentV2::Comment(std::string sComment)
{
    state_->mbChanged = true;
    state_->msComment = std::move(sComment);
}

std::string CommentV2::Comment() const
{
    return state_->msComment;
}

void CommentV2::Language(std::string NewLanguage)
{
    state_->mbChanged = true;
    // An empty language would be written as three zero bytes, which are no
    // code: ISO 639-2 has "XXX" for a language that is not known.
    state_->msLanguage = NewLanguage.empty() ? std::string("XXX") : std::move(NewLanguage);
}

std::string CommentV2::Language() const
{
    return state_->msLanguage;
}

} // namespace kestrel
