/*
 * Exposes the enumerator to late-bound callers. Its C++ Next reports the end through a bool and
 * fills a reference, but a row hands back a single result, so NextItem takes its place and returns
 * the item itself.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

namespace {

// The items of Kestrel's collections are objects, so Empty marks the end.
Variant NextItem(const std::shared_ptr<Enumerator>& enumerator)
{
    Variant item;
    // The bool can be dropped because Next leaves item untouched at the end.
    enumerator->Next(item);
    return item;
}

} // namespace

template <> const ClassBinding<Enumerator>& BindingOf<Enumerator>()
{
    using T = Enumerator;
    static const ClassBinding<Enumerator> binding(
        {ids::kEnumeratorClass, {}, "Walks a collection in Item order", "_Enumerator", ids::kEnumeratorInterface},
        {
            Method("Next", 1, &NextItem),
            Method("Skip", 2, &T::Skip, {ByVal("Count")}),
            Method("Reset", 3, &T::Reset),
            Method("Clone", 4, &T::Clone),
        });
    return binding;
}

} // namespace kestrel::automation::binding
