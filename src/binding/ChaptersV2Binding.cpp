/*
 * Describes the ChaptersV2 collection to automation clients, pairing names and numbers with member
 * functions. Item is marked as the default member and NewEnum as the enumerator.
 */
#include "binding/CollectionEnumerator.h"
#include "binding/Identifiers.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<ChaptersV2>& BindingOf<ChaptersV2>()
{
    using T = ChaptersV2;
    // Built once, on the first call. NewEnum is bound to the EnumerateCollection template rather
    // than to a member of the class, and Add needs just the two times, as title and element id
    // default to "".
    static const ClassBinding<ChaptersV2> binding(
        {ids::kChaptersV2Class,
         {},
         "The chapters (CHAP frames) of a tag object and their table of contents",
         "_ChaptersV2",
         ids::kChaptersV2Interface},
        {
            Method("Add", 1, &T::Add,
                   {ByVal("StartTime"), ByVal("EndTime"), OptionalByRef("Title", ""), OptionalByRef("ElementID", "")}),
            Method("Item", 2, &T::Item, {ByRef("vntIndexKey")}).AsDefault(),
            Get("Count", 3, &T::Count),
            Method("Remove", 4, &T::Remove, {ByRef("vntIndexKey")}),
            Method("Clear", 5, &T::Clear),
            Get("NewEnum", 6, &EnumerateCollection<T>).AsEnumerator(),
            Method("Move", 7, &T::Move, {ByRef("From"), ByRef("To")}),
            Get("TableOfContents", 8, &T::TableOfContents),
        });
    return binding;
}

} // namespace kestrel::automation::binding
