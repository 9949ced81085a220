/*
 * Exposes the frames of an ID3v2 tag as the file holds them, as a read-only listing and its frame
 * objects. Simple fields go through one helper that picks the conversion from the getter's return
 * type; fields with several values are turned into Python lists of texts or tuples. Both classes
 * are held by shared_ptr and take no lock, which rests on the library never changing a listing
 * once it is made. A listing kept in Python therefore goes on showing the tag as it was when that
 * listing was built.
 */
#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/FramesV2.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

namespace kestrel::python {

namespace {

using FrameRef = std::shared_ptr<kestrel::FrameV2>;
using FramesRef = std::shared_ptr<kestrel::FramesV2>;
using FrameClass = py::class_<kestrel::FrameV2, FrameRef>;

// A read or an update replaces the tag object's listing rather than
// changing it, so a listing and its frames are immutable: Python holds them
// without the family's lock.
template <class T> void Field(FrameClass& frame, const char* name, T (kestrel::FrameV2::*get)() const, const char* doc)
{
    // The type must match exactly. A getter that returned a const std::string& would fall to the
    // last branch and leave the conversion to pybind11, which raises on bytes that are not UTF-8.
    // The lambdas capture get by value because they live as long as the class, long after Field
    // has returned.
    if constexpr (std::is_same_v<T, std::string>)
        frame.def_property_readonly(
            name, [get](const kestrel::FrameV2& self) { return ToPyText((self.*get)()); }, doc);
    else if constexpr (std::is_same_v<T, ByteString>)
        frame.def_property_readonly(
            name, [get](const kestrel::FrameV2& self) { return ToPyBytes((self.*get)()); }, doc);
    else
        frame.def_property_readonly(name, get, doc);
}

} // namespace

void BindFrames(py::module_& module)
{
    // The shared_ptr holder lets a frame outlive the listing it was taken from, so a script may
    // keep one frame and drop the rest.
    FrameClass frame(module, "FrameV2",
                     "One frame of the ID3v2 tag as the file holds it, read-only. The fields are those of the "
                     "frame's kind; a field the kind lacks is empty or 0. A frame kept as raw bytes (a kind that "
                     "is not read, an encrypted or unreadable body) has only its ID, Size and Body.");
    Field(frame, "ID", &kestrel::FrameV2::ID, "The id exactly as the tag holds it: \"TIT2\", \"TT2\" in ID3v2.2.");
    Field(frame, "Size", &kestrel::FrameV2::Size, "The body size that the frame header declares.");
    Field(frame, "Parsed", &kestrel::FrameV2::Parsed, "False when the body was not read by the fields of its kind.");
    Field(frame, "Encoding", &kestrel::FrameV2::Encoding,
          "Text encoding: 0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8.");
    Field(frame, "Description", &kestrel::FrameV2::Description, "The description (TXXX, WXXX, COMM, USLT, APIC).");
    Field(frame, "Language", &kestrel::FrameV2::Language, "The three-letter language code of COMM and USLT.");
    Field(frame, "Text", &kestrel::FrameV2::Text,
          "The text; the strings of a frame that holds several joined by NUL characters.");
    Field(frame, "TextCount", &kestrel::FrameV2::TextCount, "The number of strings of the text.");
    // The index is a plain integer here, so pybind11 itself refuses a text with a TypeError;
    // FramesV2.Item takes a kestrel::Value instead and leaves that case to the library.
    frame.def(
        "TextItem", [](const kestrel::FrameV2& self, std::int32_t index) { return ToPyText(self.TextItem(index)); },
        py::arg("Index"), "The string of the text at a 1-based position: out of range error 9.");
    frame.def(
        "Texts",
        [](const kestrel::FrameV2& self) {
            // A new list is built on each call, so a script that changes it does not change the
            // frame.
            py::list texts;
            for (const std::string& text : self.Texts())
                texts.append(ToPyText(text));
            return texts;
        },
        "The strings of the text one by one.");
    Field(frame, "URL", &kestrel::FrameV2::URL, "The link of a URL frame (W...).");
    Field(frame, "Owner", &kestrel::FrameV2::Owner, "The owner of UFID and PRIV.");
    Field(frame, "Email", &kestrel::FrameV2::Email, "The email of POPM.");
    Field(frame, "Rating", &kestrel::FrameV2::Rating, "The rating of POPM: 1 to 255, 0 unknown.");
    Field(frame, "Counter", &kestrel::FrameV2::Counter, "The play count of PCNT and POPM.");
    Field(frame, "MIMEType", &kestrel::FrameV2::MIMEType, "The MIME type of APIC.");
    Field(frame, "PictureType", &kestrel::FrameV2::PictureType, "The picture type of APIC: 3 front cover, ...");
    Field(frame, "Data", &kestrel::FrameV2::Data, "Byte data: the picture, the UFID identifier, the PRIV data.");
    // For the size alone this is the one to ask, since Data has to build a bytes object for the
    // whole content.
    Field(frame, "DataSize", &kestrel::FrameV2::DataSize, "The size of the byte data, without copying it.");
    Field(frame, "Body", &kestrel::FrameV2::Body, "The whole body, unsynchronisation and compression undone.");
    Field(frame, "FileName", &kestrel::FrameV2::FileName, "GEOB: the object's file name.");
    Field(frame, "TimeFormat", &kestrel::FrameV2::TimeFormat,
          "SYLT, ETCO, SYTC, POSS: the unit of their times, 1 MPEG frames, 2 milliseconds.");
    Field(frame, "ContentType", &kestrel::FrameV2::ContentType,
          "SYLT: what the texts are (1 lyrics, 2 transcription, ... 8 images).");
    Field(frame, "Symbol", &kestrel::FrameV2::Symbol, "ENCR: the method symbol; GRID and SIGN: the group symbol.");
    Field(frame, "LinkedID", &kestrel::FrameV2::LinkedID, "LINK: the id of the frame it links to.");
    Field(frame, "Price", &kestrel::FrameV2::Price, "OWNE: the price paid; COMR: the price.");
    Field(frame, "Date", &kestrel::FrameV2::Date, "OWNE: the purchase date; COMR: valid until (YYYYMMDD).");
    Field(frame, "ReceivedAs", &kestrel::FrameV2::ReceivedAs, "COMR: how the goods are delivered.");
    Field(frame, "Seller", &kestrel::FrameV2::Seller, "OWNE and COMR: the seller.");
    Field(frame, "Interpolation", &kestrel::FrameV2::Interpolation,
          "EQU2: the interpolation method, 0 band, 1 linear.");
    Field(frame, "PreviewStart", &kestrel::FrameV2::PreviewStart,
          "AENC: where the unencrypted preview starts, in MPEG frames.");
    Field(frame, "PreviewLength", &kestrel::FrameV2::PreviewLength, "AENC: how long the preview is, in MPEG frames.");
    Field(frame, "ElementID", &kestrel::FrameV2::ElementID, "CHAP and CTOC: the element id.");
    Field(frame, "StartTime", &kestrel::FrameV2::StartTime, "CHAP: the start in ms.");
    Field(frame, "EndTime", &kestrel::FrameV2::EndTime, "CHAP: the end in ms.");
    Field(frame, "StartOffset", &kestrel::FrameV2::StartOffset,
          "CHAP: the start's byte offset (4294967295 when not used).");
    Field(frame, "EndOffset", &kestrel::FrameV2::EndOffset, "CHAP: the end's byte offset (4294967295 when not used).");
    Field(frame, "TopLevel", &kestrel::FrameV2::TopLevel, "CTOC: the top-level flag.");
    Field(frame, "Ordered", &kestrel::FrameV2::Ordered, "CTOC: the ordered flag.");
    Field(frame, "Remark", &kestrel::FrameV2::Remark,
          "Why a frame reads as it does where the file is not as the format asks (a wrong inflated size); empty "
          "otherwise.");
    Field(frame, "Identifier", &kestrel::FrameV2::Identifier,
          "UFID: the identifier as text where every byte is printable ASCII; empty otherwise.");
    frame.def_property_readonly(
        "ChildIDs",
        [](const kestrel::FrameV2& self) {
            // As with Texts, the caller gets a list of its own; the order of the entries is kept
            // because it is the order of the table of contents.
            py::list ids;
            for (const std::string& id : self.ChildIDs())
                ids.append(ToPyText(id));
            return ids;
        },
        "CTOC: the element ids of its entries in order.");
    frame.def_property_readonly(
        "SyncedTexts",
        [](const kestrel::FrameV2& self) {
            py::list texts;
            // The time is passed on as the bare number, so it means nothing without TimeFormat:
            // 1500 is 1.5 seconds when that is 2, but the 1500th MPEG frame when it is 1.
            for (const kestrel::FrameV2::TimedText& text : self.SyncedTexts())
                texts.append(py::make_tuple(text.time, ToPyText(text.text)));
            return texts;
        },
        "SYLT: (time, text) pairs in frame order, times in the frame's time format.");
    frame.def_property_readonly(
        "Channels",
        [](const kestrel::FrameV2& self) {
            py::list channels;
            // Scripts unpack these tuples by position, so the order is part of the interface: a
            // new value in the middle would shift the others, and even one at the end breaks code
            // that unpacks exactly four.
            for (const kestrel::FrameV2::Channel& c : self.Channels())
                channels.append(py::make_tuple(c.type, c.adjustment, c.peakBits, c.peak));
            return channels;
        },
        "RVA2: (type, adjustment in dB, peak bits, peak) for each channel.");
    frame.def_property_readonly("EmbeddedFrames", &kestrel::FrameV2::EmbeddedFrames,
                                "CHAP and CTOC: the frames they embed, one level deep; empty for other frames.");
    // Gives, for example, <kestrel.FrameV2 TIT2 11 bytes>. The number is the size from the frame
    // header, which for a compressed frame differs from the length of Body.
    frame.def("__repr__", [](const kestrel::FrameV2& self) {
        return py::str("<kestrel.FrameV2 {} {} bytes>").format(ToPyText(self.ID()), self.Size());
    });

    // Registered after FrameV2, so that the signatures pybind11 generates for its members name the
    // Python class and not the C++ type.
    py::class_<kestrel::FramesV2, FramesRef> frames(
        module, "FramesV2",
        "The frames of the ID3v2 tag in tag order (1-based), as the last read or update found "
        "them; read-only.");
    // The position stays a kestrel::Value so that a wrong kind of key reaches the library and gets
    // its error number.
    frames.def(
        "Item", [](const kestrel::FramesV2& self, const kestrel::Value& position) { return self.Item(position); },
        py::arg("vntIndexKey"), "The frame at a 1-based position: a text is error 5, out of range error 9.");
    frames.def_property_readonly("Count", &kestrel::FramesV2::Count, "The number of frames.");
    // Having a length also gives the listing a truth value in Python: one without frames counts as
    // false.
    frames.def("__len__", &kestrel::FramesV2::Count);
    // A list made in one call: a Python-driven iterator pays a binding call per frame.
    frames.def("__iter__", [](const kestrel::FramesV2& self) {
        // The list is created at its full length with empty slots, so the count must be exactly
        // the number of items the loop below visits. A slot left empty would be a null pointer
        // inside a list that Python can reach.
        py::list items(std::distance(self.begin(), self.end()));
        py::ssize_t i = 0;
        // PyList_SET_ITEM takes over the reference it is given, hence the release; without it the
        // frame would be released once too often. It neither checks the index nor frees an old
        // entry, which is right only for a new list that nobody else has seen. If a cast throws
        // halfway, destroying the list copes with the slots still empty.
        for (const FrameRef& item : self)
            PyList_SET_ITEM(items.ptr(), i++, py::cast(item).release().ptr());
        // The iterator keeps the list alive, and through it each frame, even if the listing itself
        // is dropped during the loop.
        return py::iter(items);
    });
}

} // namespace kestrel::python
