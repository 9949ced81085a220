/*
 * Offers a frame collection for reading: Item answers when no member is named, and the enumerator
 * is found by its mark when asked for by the reserved id.
 */
#include "binding/CollectionEnumerator.h"
#include "binding/Identifiers.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<FramesV2>& BindingOf<FramesV2>()
{
    using T = FramesV2;
    static const ClassBinding<FramesV2> binding(
        {ids::kFramesV2Class, {}, "The frames of an ID3v2 tag, read-only", "_FramesV2", ids::kFramesV2Interface},
        {
            Method("Item", 1, &T::Item, {ByRef("vntIndexKey")}).AsDefault(),
            Get("Count", 2, &T::Count),
            Get("NewEnum", 3, &EnumerateCollection<T>).AsEnumerator(),
        });
    return binding;
}

} // namespace kestrel::automation::binding
