/*
 * Builds the member table of the chapter list's table of contents, which BoundObject uses for
 * calls and the type library for its description. ElementID has only a Get row and so cannot be
 * assigned, while TopLevel and Ordered each have a Get row followed by a Let row with the next id.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<TableOfContentsV2>& BindingOf<TableOfContentsV2>()
{
    using T = TableOfContentsV2;
    // The empty progId leaves the class not creatable.
    static const ClassBinding<TableOfContentsV2> binding({ids::kTableOfContentsV2Class,
                                                          {},
                                                          "The table of contents (CTOC frame) that lists the chapters",
                                                          "_TableOfContentsV2",
                                                          ids::kTableOfContentsV2Interface},
                                                         {
                                                             Get("ElementID", 1, &T::ElementID),
                                                             Get("TopLevel", 2, &T::TopLevel),
                                                             Let("TopLevel", 3, &T::TopLevel, ByVal("NewTopLevel")),
                                                             Get("Ordered", 4, &T::Ordered),
                                                             Let("Ordered", 5, &T::Ordered, ByVal("NewOrdered")),
                                                         });
    return binding;
}

} // namespace kestrel::automation::binding
