/*
 * Builds the table through which late-bound callers read one frame object. A row pairs a name and
 * dispatch id with a C++ member, and Get or Method takes the result type from that member's
 * signature. BoundObject goes through BindingOf to this table for its class description and its
 * calls, and the type library lists the same description. There are no Let or Set rows, so the
 * table offers no way to assign to a frame's properties.
 */
#include "binding/Identifiers.h"
#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

template <> const ClassBinding<FrameV2>& BindingOf<FrameV2>()
{
    using T = FrameV2;
    // Built on the first call and kept until the program ends, so references to it and to its
    // info() stay valid. The empty second field is the progId, from which ClassBinding derives
    // creatable as false.
    static const ClassBinding<FrameV2> binding(
        {ids::kFrameV2Class, {}, "One frame of an ID3v2 tag as the file holds it", "_FrameV2", ids::kFrameV2Interface},
        {
            Get("ID", 1, &T::ID),
            Get("Size", 2, &T::Size),
            Get("Parsed", 3, &T::Parsed),
            Get("Encoding", 4, &T::Encoding),
            Get("Description", 5, &T::Description),
            Get("Language", 6, &T::Language),
            Get("Text", 7, &T::Text),
            Get("TextCount", 8, &T::TextCount),
            Method("TextItem", 9, &T::TextItem, {ByVal("Index")}),
            Get("URL", 10, &T::URL),
            Get("Owner", 11, &T::Owner),
            Get("Email", 12, &T::Email),
            Get("Rating", 13, &T::Rating),
            Get("Counter", 14, &T::Counter),
            Get("MIMEType", 15, &T::MIMEType),
            Get("PictureType", 16, &T::PictureType),
            Get("Data", 17, &T::Data),
            Get("Body", 18, &T::Body),
            Get("DataSize", 19, &T::DataSize),
            // The fields of the other frame kinds (GEOB, SYLT, CHAP, CTOC, ...); the
            // listing's ids run without gaps.
            Get("FileName", 20, &T::FileName),
            Get("TimeFormat", 21, &T::TimeFormat),
            Get("ContentType", 22, &T::ContentType),
            Get("Symbol", 23, &T::Symbol),
            Get("LinkedID", 24, &T::LinkedID),
            Get("Price", 25, &T::Price),
            Get("Date", 26, &T::Date),
            Get("ReceivedAs", 27, &T::ReceivedAs),
            Get("Seller", 28, &T::Seller),
            Get("Interpolation", 29, &T::Interpolation),
            Get("PreviewStart", 30, &T::PreviewStart),
            Get("PreviewLength", 31, &T::PreviewLength),
            Get("ElementID", 32, &T::ElementID),
            Get("StartTime", 33, &T::StartTime),
            Get("EndTime", 34, &T::EndTime),
            Get("StartOffset", 35, &T::StartOffset),
            Get("EndOffset", 36, &T::EndOffset),
            Get("TopLevel", 37, &T::TopLevel),
            Get("Ordered", 38, &T::Ordered),
            Get("Remark", 39, &T::Remark),
            Get("Identifier", 40, &T::Identifier),
        });
    return binding;
}

} // namespace kestrel::automation::binding
