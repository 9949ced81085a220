/*
 * Builds the table through which automation callers reach one attached picture. Description and
 * PictureType are each entered twice, under Let for writing and under Get for reading, and the two
 * directions have separate numbers. The other properties have a Get alone, so image data changes
 * through Change.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<PictureV2>& BindingOf<PictureV2>()
{
    using T = PictureV2;
    static const ClassBinding<PictureV2> binding(
        {ids::kPictureV2Class,
         {},
         "One attached picture: image data, MIME type and description",
         "_PictureV2",
         ids::kPictureV2Interface},
        {
            Get("Picture", 1, &T::Picture),
            Method("Change", 2, &T::Change, {ByRef("FileName"), OptionalByRef("Description", "")}),
            Get("Bytes", 3, &T::Bytes),
            Get("Size", 4, &T::Size),
            Let("Description", 5, &T::Description, ByVal("sDescription")),
            Get("Description", 6, &T::Description),
            Get("MIMEType", 7, &T::MIMEType),
            Get("PictureType", 8, &T::PictureType),
            Let("PictureType", 9, &T::PictureType, ByVal("NewPictureType")),
        });
    return binding;
}

} // namespace kestrel::automation::binding
