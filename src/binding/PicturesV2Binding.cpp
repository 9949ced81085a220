/*
 * Builds the member table of the picture collection. Item is marked as the default member, found
 * under the empty name, and NewEnum as the enumerator, which hands the collection to
 * EnumerateCollection.
 */
#include "binding/CollectionEnumerator.h"
#include "binding/Identifiers.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<PicturesV2>& BindingOf<PicturesV2>()
{
    using T = PicturesV2;
    // The PictureType default is written std::uint8_t{0} so that it is a Byte, where a bare 0
    // would be an int.
    static const ClassBinding<PicturesV2> binding(
        {ids::kPicturesV2Class,
         {},
         "The attached pictures (APIC frames) of a tag object",
         "_PicturesV2",
         ids::kPicturesV2Interface},
        {
            Method(
                "Add", 1, &T::Add,
                {ByRef("FileName"), OptionalByRef("Description", ""), OptionalByRef("PictureType", std::uint8_t{0})}),
            Method("Item", 2, &T::Item, {ByRef("vntIndexKey")}).AsDefault(),
            Get("Count", 3, &T::Count),
            Method("Remove", 4, &T::Remove, {ByRef("vntIndexKey")}),
            Method("Clear", 5, &T::Clear),
            Get("NewEnum", 6, &EnumerateCollection<T>).AsEnumerator(),
            Method("AddBytes", 7, &T::AddBytes,
                   {ByRef("Data"), OptionalByRef("MIMEType", ""), OptionalByRef("Description", ""),
                    OptionalByRef("PictureType", std::uint8_t{0})}),
        });
    return binding;
}

} // namespace kestrel::automation::binding
