/*
 * Describes CommentV2 to the automation layer as one table: the class's names and identifiers,
 * then its members. Description, Comment and Language each appear twice, as a Let that takes the
 * new value by value and a Get that reads it, under consecutive numbers from 1 to 6.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<CommentV2>& BindingOf<CommentV2>()
{
    using T = CommentV2;
    // In the class's own slot order: each let before its get.
    static const ClassBinding<CommentV2> binding({ids::kCommentV2Class,
                                                  {},
                                                  "One ID3v2 comment: its text and its description",
                                                  "_CommentV2",
                                                  ids::kCommentV2Interface},
                                                 {
                                                     Let("Description", 1, &T::Description, ByVal("sDescription")),
                                                     Get("Description", 2, &T::Description),
                                                     Let("Comment", 3, &T::Comment, ByVal("sComment")),
                                                     Get("Comment", 4, &T::Comment),
                                                     Let("Language", 5, &T::Language, ByVal("NewLanguage")),
                                                     Get("Language", 6, &T::Language),
                                                 });
    // The table is built on the first call, which C++ guards against concurrent callers, and later
    // calls return the same object, so callers may keep the reference.
    return binding;
}

} // namespace kestrel::automation::binding
