/*
 * Builds the late-bound member table of CommentsV2 on the first call and returns that same table
 * afterwards. Item is the default member, so a lookup with an empty name finds it, and NewEnum
 * carries the mark that a lookup by the reserved enumerator id searches for.
 */
#include "binding/CollectionEnumerator.h"
#include "binding/Identifiers.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<CommentsV2>& BindingOf<CommentsV2>()
{
    using T = CommentsV2;
    static const ClassBinding<CommentsV2> binding(
        {ids::kCommentsV2Class, {}, "The ID3v2 comments of a tag object", "_CommentsV2", ids::kCommentsV2Interface},
        {
            Method("Add", 1, &T::Add,
                   {ByRef("Comment"), OptionalByRef("Description", ""), OptionalByRef("Language", "")}),
            Method("Item", 2, &T::Item, {ByRef("vntIndexKey")}).AsDefault(),
            Get("Count", 3, &T::Count),
            Method("Clear", 4, &T::Clear),
            Method("Remove", 5, &T::Remove, {ByRef("vntIndexKey")}),
            Get("NewEnum", 6, &EnumerateCollection<T>).AsEnumerator(),
        });
    return binding;
}

} // namespace kestrel::automation::binding
