/*
 * Exposes decoded images and the comment and picture collections of a tag to Python. Items and
 * collections cross as a Ref, a shared pointer paired with the lock of the family they came from,
 * and each item handed out takes over the lock of the object that gave it. Short member calls run
 * under Quick and those that read or decode an image under FileOperation; results become Python
 * objects after these return. The members common to both collections come from one template. A
 * decoded image carries no lock, since Python can only read it.
 */
#include "Bindings.h"
#include "Conversions.h"
#include "Family.h"

#include <kestrel/CommentsV2.h>
#include <kestrel/Picture.h>
#include <kestrel/PicturesV2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::python {

namespace {

using PictureRef = std::shared_ptr<kestrel::Picture>;

// The decoded image is immutable; Python sees it through read-only members.
py::object PictureOrNone(std::shared_ptr<const kestrel::Picture> picture)
{
    // An empty pointer is how the library says that there is no image; Python sees None and no
    // exception.
    if (!picture)
        return py::none();
    // The class is registered with a holder of non-const shared_ptr, so the const has to be cast
    // away for pybind11 to accept the pointer. The Python object then shares ownership with other
    // holders of the same image, which is why no member bound for Picture may write to it.
    return py::cast(std::const_pointer_cast<kestrel::Picture>(std::move(picture)));
}

// Wraps an item with the lock of the object it was reached through, so that later calls on the
// item exclude calls on its family. An empty pointer becomes None and never a Ref without an
// object.
template <class Item> py::object ItemOrNone(std::shared_ptr<Item> item, const FamilyLock& lock)
{
    if (!item)
        return py::none();
    return py::cast(Ref<Item>{std::move(item), lock});
}

// Members that both collections have: Item, Count, Remove, Clear, and the
// Python protocols len() and iteration (over a snapshot of the items).
template <class Collection, class Item> void BindCollection(py::class_<Ref<Collection>>& collection)
{
    using Self = Ref<Collection>;
    // Only the lookup runs inside Quick; the Ref is put together from its result and a copy of the
    // collection's lock. The position stays a kestrel::Value so that the library judges it: a text
    // gets its error number instead of a TypeError from pybind11.
    collection.def(
        "Item",
        [](Self& self, const kestrel::Value& position) {
            return Ref<Item>{Quick(self.lock, [&] { return self.object->Item(position); }), self.lock};
        },
        py::arg("vntIndexKey"), "The item at a 1-based position: a text is error 5, out of range error 9.");
    collection.def_property_readonly(
        "Count", [](Self& self) { return Quick(self.lock, [&] { return self.object->Count(); }); },
        "The number of items.");
    collection.def(
        "Remove",
        [](Self& self, const kestrel::Value& position) { Quick(self.lock, [&] { self.object->Remove(position); }); },
        py::arg("vntIndexKey"), "Removes the item at a 1-based position.");
    collection.def(
        "Clear", [](Self& self) { Quick(self.lock, [&] { self.object->Clear(); }); }, "Removes every item.");
    collection.def("__len__", [](Self& self) { return Quick(self.lock, [&] { return self.object->Count(); }); });
    // Iterates over a copy, so a loop body may change the collection. With three comments, a loop
    // that calls Clear on the first round still visits all three, because the snapshot's shared
    // pointers keep them alive.
    collection.def("__iter__", [](Self& self) {
        // Declared outside the locked call so that the copied pointers outlive it; the Python
        // objects are then made from them without the lock.
        std::vector<std::shared_ptr<Item>> items;
        Quick(self.lock, [&] { items.assign(self.object->begin(), self.object->end()); });
        py::list snapshot;
        // The reference is not const so that each pointer can be moved out; the vector is not used
        // again.
        for (auto& item : items)
            snapshot.append(py::cast(Ref<Item>{std::move(item), self.lock}));
        // The iterator holds its own reference to the list, so the local may go out of scope.
        return py::iter(snapshot);
    });
}

void BindComments(py::module_& module)
{
    using CommentRef = Ref<kestrel::CommentV2>;
    py::class_<CommentRef> comment(module, "CommentV2", "One ID3v2 comment: its text and its description.");
    comment.def_property(
        "Description",
        [](CommentRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->Description(); })); },
        [](CommentRef& self, std::string text) {
            // The setter received its own string, so it can be moved on. That holds only as long
            // as Quick runs the function once; a second run would store a moved-from text.
            Quick(self.lock, [&] { self.object->Description(std::move(text)); });
        },
        "The content descriptor.");
    comment.def_property(
        "Comment", [](CommentRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->Comment(); })); },
        [](CommentRef& self, std::string text) { Quick(self.lock, [&] { self.object->Comment(std::move(text)); }); },
        "The text.");
    comment.def_property(
        "Language",
        [](CommentRef& self) { return ToPyText(Quick(self.lock, [&] { return self.object->Language(); })); },
        [](CommentRef& self, std::string code) { Quick(self.lock, [&] { self.object->Language(std::move(code)); }); },
        "The three-letter language code (\"eng\"); \"\" when the frame holds none. A comment written without "
        "one gets \"XXX\", the code of an unknown language.");

    using CommentsRef = Ref<kestrel::CommentsV2>;
    py::class_<CommentsRef> comments(module, "CommentsV2", "The ID3v2 comments of a tag object, 1-based.");
    comments.def(
        "Add",
        [](CommentsRef& self, const std::string& text, const std::string& description, const std::string& language) {
            // Both optional arguments arrive as "" when the caller leaves them out, so the library
            // cannot tell an omitted language from an empty one.
            return ToPyText(Quick(self.lock, [&] { return self.object->Add(text, description, language); }));
        },
        py::arg("Comment"), py::arg("Description") = "", py::arg("Language") = "",
        "Appends a comment in that language (\"\": \"XXX\" when written) and returns its text.");
    BindCollection<kestrel::CommentsV2, kestrel::CommentV2>(comments);
}

void BindPictures(py::module_& module)
{
    // The holder is named as shared_ptr so that PictureOrNone can hand over images that the
    // library also owns; it must stay the same type as the one cast there.
    py::class_<kestrel::Picture, PictureRef> picture(module, "Picture",
                                                     "A decoded image: width, height, channels and pixels.");
    picture.def_readonly("width", &kestrel::Picture::width, "The width in pixels.");
    picture.def_readonly("height", &kestrel::Picture::height, "The height in pixels.");
    picture.def_readonly("channels", &kestrel::Picture::channels,
                         "As stored in the image: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA.");
    // By the documented layout, a 640 x 480 RGB image gives 640 * 480 * 3 = 921600 bytes, with no
    // padding at the end of a row.
    picture.def_property_readonly(
        "pixels", [](const kestrel::Picture& self) { return ToPyBytes(self.pixels); },
        "width * height * channels bytes, rows top to bottom.");
    picture.def_static(
        "FromFile",
        [](const FileName& fileName) {
            // Declared outside the inner block because the result must survive until the GIL is
            // held again; PictureOrNone creates Python objects and needs it.
            std::shared_ptr<const kestrel::Picture> decoded;
            {
                // Other Python threads run while the file is read and decoded, so nothing in this
                // block may touch a Python object. If the call throws, the destructor takes the
                // GIL back before the exception reaches pybind11. No family lock is involved, as
                // the image belongs to no tag.
                py::gil_scoped_release released;
                decoded = kestrel::Picture::FromFile(fileName.bytes);
            }
            return PictureOrNone(std::move(decoded));
        },
        py::arg("fileName"),
        "Decodes an image file; None when it is missing or no image. A name that is no regular file (a FIFO, a "
        "device, a folder) raises kestrel.Error 75.");
    picture.def_static(
        "FromBytes",
        [](const kestrel::Value& data) {
            // A kestrel::Value can hold other kinds than bytes, so the kind is checked before
            // bytes() is asked for; a str, for example, ends in a TypeError.
            if (data.kind() != kestrel::Value::Kind::Bytes)
                throw py::type_error("FromBytes takes bytes");
            std::shared_ptr<const kestrel::Picture> decoded;
            {
                py::gil_scoped_release released;
                decoded = kestrel::Picture::FromBytes(data.bytes());
            }
            return PictureOrNone(std::move(decoded));
        },
        py::arg("data"), "Decodes image data; None when it is no image.");

    using PictureV2Ref = Ref<kestrel::PictureV2>;
    py::class_<PictureV2Ref> item(module, "PictureV2", "One attached picture (APIC frame).");
    item.def_property_readonly(
        "Picture",
        [](PictureV2Ref& self) {
            // Goes through FileOperation, as AddBytes does for its decoding, and not through Quick
            // like the plain fields of the item.
            return PictureOrNone(FileOperation(self.lock, [&] { return self.object->Picture(); }));
        },
        "The decoded image; None when there is none.");
    item.def(
        "Change",
        [](PictureV2Ref& self, const FileName& fileName, const std::string& description) {
            // An empty result means that nothing was replaced and becomes None; otherwise the item
            // returned is wrapped with the same lock as self.
            return ItemOrNone(
                FileOperation(self.lock, [&] { return self.object->Change(fileName.bytes, description); }), self.lock);
        },
        py::arg("FileName"), py::arg("Description") = "",
        "Replaces the image with the named file; None (and no change) when it is missing or no image. A name "
        "that is no regular file (a FIFO, a device, a folder) raises kestrel.Error 75 and changes nothing.");
    item.def_property_readonly(
        "Bytes", [](PictureV2Ref& self) { return ToPyBytes(Quick(self.lock, [&] { return self.object->Bytes(); })); },
        "The image data.");
    item.def_property_readonly(
        "Size", [](PictureV2Ref& self) { return Quick(self.lock, [&] { return self.object->Size(); }); },
        "The size of the image data in bytes.");
    item.def_property(
        "Description",
        [](PictureV2Ref& self) { return ToPyText(Quick(self.lock, [&] { return self.object->Description(); })); },
        [](PictureV2Ref& self, std::string text) {
            Quick(self.lock, [&] { self.object->Description(std::move(text)); });
        },
        "The description.");
    item.def_property_readonly(
        "MIMEType",
        [](PictureV2Ref& self) { return ToPyText(Quick(self.lock, [&] { return self.object->MIMEType(); })); },
        "The MIME type.");
    // The setter takes a std::uint8_t, so pybind11 refuses 256 or -1 with a TypeError before the
    // library is called.
    item.def_property(
        "PictureType", [](PictureV2Ref& self) { return Quick(self.lock, [&] { return self.object->PictureType(); }); },
        [](PictureV2Ref& self, std::uint8_t type) { Quick(self.lock, [&] { self.object->PictureType(type); }); },
        "The picture type of APIC, 0..255: 0 other, 3 front cover, 4 back cover, ...");

    using PicturesRef = Ref<kestrel::PicturesV2>;
    py::class_<PicturesRef> pictures(module, "PicturesV2", "The attached pictures of a tag object, 1-based.");
    pictures.def(
        "Add",
        [](PicturesRef& self, const FileName& fileName, const std::string& description, std::uint8_t type) {
            // The result is wrapped without a test for null, unlike in Change: Add has to return
            // an item whenever it does not throw, also for a file that is missing.
            return PictureV2Ref{
                FileOperation(self.lock, [&] { return self.object->Add(fileName.bytes, description, type); }),
                self.lock};
        },
        py::arg("FileName"), py::arg("Description") = "", py::arg("PictureType") = 0,
        "Adds the image file as a new picture of that picture type; a missing or non-image file still adds one. "
        "A name that is no regular file (a FIFO, a device, a folder) raises kestrel.Error 75 and adds nothing.");
    pictures.def(
        "AddBytes",
        [](PicturesRef& self, const py::bytes& data, const std::string& mimeType, const std::string& description,
           std::uint8_t type) {
            // The bytes are copied while the GIL is held. The view refers to the Python object's
            // memory, and the work below must not depend on that once other threads run.
            const std::string_view view = data;
            ByteString bytes(view.begin(), view.end());
            // Decoding a large image takes a while: other threads run meanwhile.
            return PictureV2Ref{
                FileOperation(self.lock, [&] { return self.object->AddBytes(bytes, mimeType, description, type); }),
                self.lock};
        },
        py::arg("Data"), py::arg("MIMEType") = "", py::arg("Description") = "", py::arg("PictureType") = 0,
        "Adds image data as a new picture of that picture type; an empty MIME type is taken from the data. Data "
        "that is no image that can be decoded raises kestrel.Error 5 and adds nothing.");
    BindCollection<kestrel::PicturesV2, kestrel::PictureV2>(pictures);
}

} // namespace

// Runs once for a module: pybind11 throws when a C++ type is registered a second time.
void BindCollections(py::module_& module)
{
    BindComments(module);
    BindPictures(module);
}

} // namespace kestrel::python
