/*
 * Describes ChapterV2 to automation clients as a table that pairs names and numbers with member
 * functions. A property that can be changed takes two entries, such as 2 and 3 for StartTime, and
 * Get or Let selects the matching overload of the same C++ name. ElementID has no Let, and the
 * picture is changed through SetPicture, whose MIMEType is "" when omitted.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<ChapterV2>& BindingOf<ChapterV2>()
{
    using T = ChapterV2;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ClassBinding<ChapterV2> binding(
        {ids::kChapterV2Class,
         {},
         "One chapter: element id, times in ms, title, subtitle, link and image",
         "_ChapterV2",
         ids::kChapterV2Interface},
        {
            Get("ElementID", 1, &T::ElementID),
            Get("StartTime", 2, &T::StartTime),
            Let("StartTime", 3, &T::StartTime, ByVal("NewStartTime")),
            Get("EndTime", 4, &T::EndTime),
            Let("EndTime", 5, &T::EndTime, ByVal("NewEndTime")),
            Get("StartOffset", 6, &T::StartOffset),
            Let("StartOffset", 7, &T::StartOffset, ByVal("NewStartOffset")),
            Get("EndOffset", 8, &T::EndOffset),
            Let("EndOffset", 9, &T::EndOffset, ByVal("NewEndOffset")),
            Get("Title", 10, &T::Title),
            Let("Title", 11, &T::Title, ByRef("NewTitle")),
            Get("Subtitle", 12, &T::Subtitle),
            Let("Subtitle", 13, &T::Subtitle, ByRef("NewSubtitle")),
            Get("URL", 14, &T::URL),
            Let("URL", 15, &T::URL, ByRef("NewURL")),
            Get("PictureBytes", 16, &T::PictureBytes),
            Get("PictureMIMEType", 17, &T::PictureMIMEType),
            Method("SetPicture", 18, &T::SetPicture, {ByRef("Data"), OptionalByRef("MIMEType", "")}),
        });
    return binding;
}

} // namespace kestrel::automation::binding
