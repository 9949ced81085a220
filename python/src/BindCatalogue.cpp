/*
 * Gives Python a read-only view of the frame catalogue: a row class for one frame, and a class of
 * static functions that look rows up or answer questions about an id. Kinds, key rules and fields
 * cross as strings made by three name functions, so Python code compares with text such as
 * "UserText". Texts that a row returns are copied into Python strings by a small helper. Neither
 * class has a constructor bound, so Python gets its rows from the lookups and calls the
 * catalogue's functions on the class itself.
 */
#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/Catalogue.h>
#include <kestrel/FramesV2.h>

#include <pybind11/stl.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace kestrel::python {

namespace {

// The enums cross as their names: "Text", "UserText" ...; "Description" ...
const char* KindName(FrameKind kind)
{
    // The switch has no default label, so a compiler that warns about unhandled enumerators points
    // at a kind added without a name here. Other leaves through break and shares the final return,
    // which also gives a value outside the enumerators a valid string.
    switch (kind) {
    case FrameKind::Text:
        return "Text";
    case FrameKind::UserText:
        return "UserText";
    case FrameKind::Link:
        return "Link";
    case FrameKind::UserLink:
        return "UserLink";
    case FrameKind::Comment:
        return "Comment";
    case FrameKind::Lyrics:
        return "Lyrics";
    case FrameKind::Picture:
        return "Picture";
    case FrameKind::People:
        return "People";
    case FrameKind::Private:
        return "Private";
    case FrameKind::UniqueFileIdentifier:
        return "UniqueFileIdentifier";
    case FrameKind::PlayCounter:
        return "PlayCounter";
    case FrameKind::Popularimeter:
        return "Popularimeter";
    case FrameKind::EncapsulatedObject:
        return "EncapsulatedObject";
    case FrameKind::SyncedLyrics:
        return "SyncedLyrics";
    case FrameKind::TimedTable:
        return "TimedTable";
    case FrameKind::BinaryTable:
        return "BinaryTable";
    case FrameKind::VolumeAdjustment:
        return "VolumeAdjustment";
    case FrameKind::Equalisation:
        return "Equalisation";
    case FrameKind::AudioEncryption:
        return "AudioEncryption";
    case FrameKind::EncryptionMethod:
        return "EncryptionMethod";
    case FrameKind::GroupIdentification:
        return "GroupIdentification";
    case FrameKind::Signature:
        return "Signature";
    case FrameKind::LinkedInformation:
        return "LinkedInformation";
    case FrameKind::TermsOfUse:
        return "TermsOfUse";
    case FrameKind::Ownership:
        return "Ownership";
    case FrameKind::Commercial:
        return "Commercial";
    case FrameKind::Chapter:
        return "Chapter";
    case FrameKind::TableOfContents:
        return "TableOfContents";
    case FrameKind::Other:
        break;
    }
    return "Other";
}

const char* KeyRuleName(FrameKeyRule rule)
{
    // Built like KindName: a rule without a case of its own reads as "ID". Python code compares
    // with these strings, so renaming one changes the module's interface.
    switch (rule) {
    case FrameKeyRule::Description:
        return "Description";
    case FrameKeyRule::DescriptionAndLanguage:
        return "DescriptionAndLanguage";
    case FrameKeyRule::Owner:
        return "Owner";
    case FrameKeyRule::Email:
        return "Email";
    case FrameKeyRule::ElementID:
        return "ElementID";
    case FrameKeyRule::Language:
        return "Language";
    case FrameKeyRule::Symbol:
        return "Symbol";
    case FrameKeyRule::ID:
        break;
    }
    return "ID";
}

const char* FieldName(FrameField field)
{
    // The enumerator's number is the index, so the names must stand in the order of FrameField:
    // "TextList", the fifth name, is right only while FrameField::TextList is 4.
    constexpr const char* kNames[] = {
        "Encoding",        "Language",      "Description", "Text",        "TextList",     "Url",
        "Owner",           "MimeType",      "ImageFormat", "PictureType", "Rating",       "Counter",
        "OptionalCounter", "Data",          "FileName",    "TimeFormat",  "ContentType",  "SyncedTexts",
        "Channels",        "Symbol",        "LinkedID",    "Price",       "Date",         "ReceivedAs",
        "Seller",          "Interpolation", "Preview",     "ElementID",   "ChapterTimes", "TocFlags",
        "ChildIDs",        "EmbeddedFrames"};
    // Checks the count alone: with 32 names, EmbeddedFrames must be 31. A field inserted before it
    // without a name here stops the build, but two names swapped would still compile and give
    // wrong strings. A field added after EmbeddedFrames needs this line changed too, or its index
    // would lie past the table.
    static_assert(std::size(kNames) == static_cast<std::size_t>(FrameField::EmbeddedFrames) + 1);
    return kNames[static_cast<std::size_t>(field)];
}

py::str Text(std::string_view text)
{
    // The temporary string lives until the end of the full expression, so it outlasts the call
    // that reads it.
    return ToPyText(std::string(text));
}

} // namespace

void BindCatalogue(py::module_& module)
{
    py::class_<CatalogueRow> row(module, "CatalogueRow",
                                 "One frame of the catalogue, in every ID3v2 version that has it.");
    row.def_property_readonly(
        "ID", [](const CatalogueRow& self) { return Text(self.ID()); },
        "The id of ID3v2.3 and 2.4 (\"TIT2\"); empty for a frame of 2.2 only.");
    row.def_property_readonly(
        "V22ID", [](const CatalogueRow& self) { return Text(self.V22ID()); },
        "The id of ID3v2.2 (\"TT2\"); empty where 2.2 has none.");
    row.def(
        "IDIn", [](const CatalogueRow& self, std::int32_t major) { return Text(self.IDIn(major)); }, py::arg("Major"),
        "The id the frame takes in a tag of that version (TYER in 2.4 is TDRC); empty where it has no form.");
    // Bound by member pointer, since pybind11 converts the argument and the result itself; the
    // lambdas around it are there for texts and enums, which need a helper.
    row.def("InVersion", &CatalogueRow::InVersion, py::arg("Major"),
            "True when a tag of that version (2, 3 or 4) holds the frame as it is.");
    row.def_property_readonly(
        "Kind", [](const CatalogueRow& self) { return KindName(self.Kind()); },
        "Text, UserText, Link, UserLink, Comment, Lyrics, Picture, People, Private, UniqueFileIdentifier, "
        "PlayCounter, Popularimeter or Other (kept as the file holds it).");
    row.def_property_readonly(
        "KeyRule", [](const CatalogueRow& self) { return KeyRuleName(self.KeyRule()); },
        "How its identity key is made: ID, Description, DescriptionAndLanguage, Owner or Email.");
    row.def_property_readonly(
        "Fields",
        [](const CatalogueRow& self) {
            // A new list is built at each read, in the order of Fields(), so changing it in Python
            // leaves the catalogue as it is.
            py::list fields;
            for (const FrameField field : self.Fields())
                fields.append(FieldName(field));
            return fields;
        },
        "The fields of the body in body order (\"Encoding\", \"TextList\" ...); empty for a frame kept as bytes.");
    row.def_property_readonly(
        "Title", [](const CatalogueRow& self) { return Text(self.Title()); }, "The title in words.");
    row.def_property_readonly(
        "ShortTitle", [](const CatalogueRow& self) { return Text(self.ShortTitle()); },
        "A shorter title for a column (\"Encoder settings\"); the title where it is short.");
    row.def_property_readonly("Number", &CatalogueRow::Number,
                              "The frame identifier of the automation layer (TIT2 36); 0 for none.");
    row.def_property_readonly("ReachedByName", &CatalogueRow::ReachedByName,
                              "True when GetFrameV2 and SetFrameV2 take its id as a name.");
    row.def_property_readonly("WholeValue", &CatalogueRow::WholeValue,
                              "True when the one value SetFrameV2 writes is its whole content.");
    row.def("__eq__", [](const CatalogueRow& self, const CatalogueRow& other) { return self == other; });
    // Python drops the inherited hash of a class that defines __eq__, so rows need this one to
    // serve in sets and as dict keys. Rows that compare equal must hash equal: a field added here
    // must also take part in the comparison. Rows with an empty ID and the number 0 share one
    // hash, which is allowed, as equality then tells them apart.
    row.def("__hash__",
            [](const CatalogueRow& self) { return std::hash<std::string_view>{}(self.ID()) ^ self.Number(); });
    row.def("__repr__", [](const CatalogueRow& self) {
        // A frame of 2.2 only has an empty ID and is shown by its 2.2 id instead. The filling is
        // done by Python's own str.format, so the arguments are Python strings.
        return py::str("<kestrel.CatalogueRow {} {}>")
            .format(Text(self.ID().empty() ? self.V22ID() : self.ID()), Text(self.Title()));
    });

    py::class_<Catalogue> catalogue(module, "Catalogue", "The frames of ID3v2 that Kestrel knows.");
    catalogue.def_static(
        "Find", [](const std::string& id) { return Catalogue::Find(id); }, py::arg("ID"),
        "The row of an id of any version (\"TIT2\", \"TT2\", \"TT2 \"); None outside the catalogue.");
    catalogue.def_static("FindNumber", &Catalogue::FindNumber, py::arg("Number"),
                         "The row of a frame identifier (1 to 76); None for another number.");
    catalogue.def_static(
        "Rows",
        [] {
            // The range is copied into a vector, which pybind11/stl.h turns into a new Python list
            // at each call. Its rows are copies too, so the same frame from two calls is to be
            // compared with ==, not with "is".
            const auto rows = Catalogue::Rows();
            return std::vector<CatalogueRow>(rows.begin(), rows.end());
        },
        "Every row, those with numbers first in their order.");
    catalogue.def_static(
        "LaterID", [](const std::string& id) { return ToPyText(Catalogue::LaterID(id)); }, py::arg("ID"),
        "The id a frame goes by in ID3v2.3 and 2.4: a 2.2 id becomes its four-character id (empty where there is "
        "none); any other id stays.");
    catalogue.def_static(
        "KindOf", [](const std::string& id) { return KindName(Catalogue::KindOf(id)); }, py::arg("ID"),
        "The kind of a frame of this id; Text for an unknown T..., Link for W..., Other otherwise.");
    catalogue.def_static(
        "IdentityKey", [](const FrameV2& frame) { return ToPyText(Catalogue::IdentityKey(frame)); }, py::arg("Frame"),
        "The frame's identity key: \"TXXX:description\", \"COMM:description:eng\", \"TIT2\".");
}

} // namespace kestrel::python
