/*
 * Binds chapters, their table of contents and the collection that holds them as Python handles,
 * each pairing a C++ object with a lock. Calls on these objects go through Quick with that lock,
 * except setting a picture, which goes through FileOperation. Python strings, bytes and handles
 * are made from the results after Quick has returned. The collection is the source of the other
 * two handles here and passes its own lock on to them, so a chapter, the table and the collection
 * they came from work under the same lock.
 */
#include "Bindings.h"
#include "Conversions.h"
#include "Family.h"

#include <kestrel/ChaptersV2.h>

#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::python {

namespace {

using ChapterRef = Ref<kestrel::ChapterV2>;
using ChaptersRef = Ref<kestrel::ChaptersV2>;
using TableRef = Ref<kestrel::TableOfContentsV2>;

// A property of a chapter over its get and let members.
template <class T>
void ChapterProperty(py::class_<ChapterRef>& chapter, const char* name, T (kestrel::ChapterV2::*get)() const,
                     void (kestrel::ChapterV2::*let)(T), const char* doc)
{
    // The outer lambdas capture the member pointers by value, because they live in the Python
    // property long after this function has returned. The inner ones may capture by reference, as
    // they are used only while Quick runs. get() is needed because a shared pointer has no ->*
    // operator.
    chapter.def_property(
        name, [get](ChapterRef& self) { return Quick(self.lock, [&] { return (self.object.get()->*get)(); }); },
        [let](ChapterRef& self, T value) { Quick(self.lock, [&] { (self.object.get()->*let)(value); }); }, doc);
}

// Separate from ChapterProperty because the getter returns a string by value while the setter
// takes a const reference, so no single T fits both. The text read also has to pass through
// ToPyText, which happens outside Quick.
void TextProperty(py::class_<ChapterRef>& chapter, const char* name, std::string (kestrel::ChapterV2::*get)() const,
                  void (kestrel::ChapterV2::*let)(const std::string&), const char* doc)
{
    chapter.def_property(
        name,
        [get](ChapterRef& self) { return ToPyText(Quick(self.lock, [&] { return (self.object.get()->*get)(); })); },
        [let](ChapterRef& self, const std::string& text) {
            Quick(self.lock, [&] { (self.object.get()->*let)(text); });
        },
        doc);
}

void BindChapter(py::module_& module)
{
    py::class_<ChapterRef> chapter(module, "ChapterV2",
                                   "One chapter (CHAP frame): element id, times in ms, title, subtitle, link, image.");
    chapter.def_property_readonly(
        "ElementID",
        [](ChapterRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->ElementID(); })); },
        "The element id that tables of contents name the chapter by.");
    // StartTime names both getter and setter; with T fixed as double, each parameter's type picks
    // the right overload. A double holds every whole number of 32 bits exactly, and pybind11 takes
    // a Python int for it as well as a float.
    ChapterProperty<double>(chapter, "StartTime", &kestrel::ChapterV2::StartTime, &kestrel::ChapterV2::StartTime,
                            "The start in ms; a whole number of 32 bits, else kestrel.Error 5.");
    ChapterProperty<double>(chapter, "EndTime", &kestrel::ChapterV2::EndTime, &kestrel::ChapterV2::EndTime,
                            "The end in ms.");
    // The value for "not used" is 2^32 - 1, which arrives in Python as the float 4294967295.0 and
    // compares equal to the int.
    ChapterProperty<double>(chapter, "StartOffset", &kestrel::ChapterV2::StartOffset, &kestrel::ChapterV2::StartOffset,
                            "The start's byte offset from the end of the tag; 4294967295 when not used.");
    ChapterProperty<double>(chapter, "EndOffset", &kestrel::ChapterV2::EndOffset, &kestrel::ChapterV2::EndOffset,
                            "The end's byte offset; 4294967295 when not used.");
    TextProperty(chapter, "Title", &kestrel::ChapterV2::Title, &kestrel::ChapterV2::Title,
                 "The embedded title (TIT2); \"\" writes none.");
    TextProperty(chapter, "Subtitle", &kestrel::ChapterV2::Subtitle, &kestrel::ChapterV2::Subtitle,
                 "The embedded subtitle (TIT3); \"\" writes none.");
    TextProperty(chapter, "URL", &kestrel::ChapterV2::URL, &kestrel::ChapterV2::URL,
                 "The embedded link (WXXX); \"\" writes none.");
    chapter.def_property_readonly(
        "PictureBytes",
        [](ChapterRef& self) { return ToPyBytes(Quick(self.lock, [&] { return self.object->PictureBytes(); })); },
        "The embedded image's data (APIC); b\"\" without one.");
    chapter.def_property_readonly(
        "PictureMIMEType",
        [](ChapterRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->PictureMIMEType(); })); },
        "The embedded image's MIME type; \"\" without one.");
    chapter.def(
        "SetPicture",
        [](ChapterRef& self, const py::bytes& data, const std::string& mimeType) {
            const std::string_view view = data;
            // The view points into the Python object, so the data is copied before FileOperation
            // starts and its callable touches C++ objects only. Each char converts modulo 256: a
            // byte 0xFF, which is -1 where char is signed, becomes 255.
            const ByteString bytes(view.begin(), view.end());
            FileOperation(self.lock, [&] { self.object->SetPicture(bytes, mimeType); });
        },
        py::arg("Data"), py::arg("MIMEType") = "",
        "Sets the embedded image (empty data removes it); data that is no image raises kestrel.Error 5.");
}

void BindTable(py::module_& module)
{
    py::class_<TableRef> table(module, "TableOfContentsV2", "The table of contents (CTOC frame) of the chapters.");
    table.def_property_readonly(
        "ElementID",
        [](TableRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->ElementID(); })); },
        "Its element id.");
    table.def_property(
        "TopLevel", [](TableRef& self) { return Quick(self.lock, [&] { return self.object->TopLevel(); }); },
        [](TableRef& self, bool value) { Quick(self.lock, [&] { self.object->TopLevel(value); }); },
        "Whether it is the root of the tag's tables of contents.");
    table.def_property(
        "Ordered", [](TableRef& self) { return Quick(self.lock, [&] { return self.object->Ordered(); }); },
        [](TableRef& self, bool value) { Quick(self.lock, [&] { self.object->Ordered(value); }); },
        "Whether its entries are in playing order.");
    table.def(
        "ChildIDs", [](TableRef& self) { return Quick(self.lock, [&] { return self.object->ChildIDs(); }); },
        "The element ids of its entries in order, as the last read or update found them.");
}

void BindCollection(py::module_& module)
{
    py::class_<ChaptersRef> chapters(module, "ChaptersV2",
                                     "The chapters of a tag object, 1-based, in the order of the table of contents.");
    chapters.def(
        "Add",
        [](ChaptersRef& self, double start, double end, const std::string& title, const std::string& elementId) {
            // Quick gives back the new chapter, and the handle is built around it with the
            // collection's lock. A handle made with another lock would no longer exclude calls on
            // the collection.
            return ChapterRef{Quick(self.lock, [&] { return self.object->Add(start, end, title, elementId); }),
                              self.lock};
        },
        py::arg("StartTime"), py::arg("EndTime"), py::arg("Title") = "", py::arg("ElementID") = "",
        "Adds a chapter at the end (element id \"\": the first free chp0, chp1, ...); kestrel.Error 5 for an end "
        "before the start, times that are no whole numbers of 32 bits, or an element id taken or not ISO-8859-1.");
    chapters.def(
        "Item",
        [](ChaptersRef& self, const kestrel::Value& position) {
            // The position is a Value rather than an int so that judging it is left to Item, which
            // answers a text with a Kestrel error instead of pybind11 refusing the argument with a
            // TypeError. Remove and Move take theirs the same way.
            return ChapterRef{Quick(self.lock, [&] { return self.object->Item(position); }), self.lock};
        },
        py::arg("vntIndexKey"), "The chapter at a 1-based position: a text is error 5, out of range error 9.");
    chapters.def_property_readonly(
        "Count", [](ChaptersRef& self) { return Quick(self.lock, [&] { return self.object->Count(); }); },
        "The number of chapters.");
    chapters.def(
        "Remove",
        [](ChaptersRef& self, const kestrel::Value& position) {
            Quick(self.lock, [&] { self.object->Remove(position); });
        },
        py::arg("vntIndexKey"), "Removes the chapter at a 1-based position.");
    chapters.def(
        "Clear", [](ChaptersRef& self) { Quick(self.lock, [&] { self.object->Clear(); }); }, "Removes every chapter.");
    chapters.def(
        "Move",
        [](ChaptersRef& self, const kestrel::Value& from, const kestrel::Value& to) {
            Quick(self.lock, [&] { self.object->Move(from, to); });
        },
        py::arg("From"), py::arg("To"), "Moves the chapter at position From to position To (1-based).");
    chapters.def_property_readonly(
        "TableOfContents",
        [](ChaptersRef& self) -> py::object {
            std::shared_ptr<kestrel::TableOfContentsV2> table =
                Quick(self.lock, [&] { return self.object->TableOfContents(); });
            // An empty pointer must become None here: the properties of TableRef dereference their
            // object without a check. The explicit py::object return type lets both branches, None
            // and a handle, leave the same lambda.
            if (!table)
                return py::none();
            return py::cast(TableRef{std::move(table), self.lock});
        },
        "The table of contents; None when the tag has none (an update that writes chapters makes one).");
    // Python also uses the length as the truth value, so a collection without chapters is false in
    // a condition.
    chapters.def("__len__", [](ChaptersRef& self) { return Quick(self.lock, [&] { return self.object->Count(); }); });
    chapters.def("__iter__", [](ChaptersRef& self) {
        std::vector<std::shared_ptr<kestrel::ChapterV2>> items;
        // Both iterators are taken and used within one Quick call, so the copied list of pointers
        // is consistent. The loop in Python then runs over this snapshot: with three chapters, a
        // body that calls Remove(1) still runs three times, and the shared pointers keep the
        // removed chapters alive meanwhile.
        Quick(self.lock, [&] { items.assign(self.object->begin(), self.object->end()); });
        py::list snapshot;
        for (auto& item : items)
            snapshot.append(py::cast(ChapterRef{std::move(item), self.lock}));
        // The iterator holds its own reference to the list, which therefore outlives this local
        // variable.
        return py::iter(snapshot);
    });
}

} // namespace

void BindChapters(py::module_& module)
{
    // Chapters and table come before the collection so that the signatures pybind11 generates for
    // the collection's methods can show their Python class names.
    BindChapter(module);
    BindTable(module);
    BindCollection(module);
}

} // namespace kestrel::python
