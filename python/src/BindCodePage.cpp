/*
 * Exposes code page detection and the reading of text in a chosen code page to Python. Two
 * read-only classes carry the results, and the module functions turn Python bytes and a page name
 * into library types, call the library and convert its answer back to Python text. Page names that
 * come in pass through one lookup that throws on an unknown name, so the library calls behind it
 * get a valid page. No state is kept between calls and no lock is taken.
 */
#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/CodePage.h>
#include <kestrel/Error.h>
#include <kestrel/FramesV2.h>

#include <pybind11/stl.h>

#include <string>

namespace kestrel::python {

namespace {

// Code pages cross as their names ("CP1251", "Shift-JIS"); any name that
// FindCodePage knows is taken.
CodePage PageNamed(const std::string& name)
{
    // An empty optional counts as false, so a name that is not found falls through to the throw
    // below; there is no fallback page.
    if (std::optional<CodePage> page = FindCodePage(name))
        return *page;
    // The library's own error type is thrown here, so the translator that BindErrors registers
    // raises it in Python as a kestrel error carrying this number.
    throw kestrel::Error(kInvalidArgument, "unknown code page '" + name + "'");
}

ByteString BytesOf(const py::bytes& data)
{
    // The view points into the Python object's memory and is valid only while data lives; the
    // return below makes the copy that the library works on.
    const std::string_view view = data;
    return ByteString(view.begin(), view.end());
}

} // namespace

void BindCodePage(py::module_& module)
{
    py::class_<CodePageGuess> guess(module, "CodePageGuess",
                                    "What the detector makes of a field's bytes; it changes nothing.");
    guess.def_property_readonly(
        "page", [](const CodePageGuess& self) { return CodePageName(self.page); },
        "The code page whose reading is most plausible; ISO-8859-1 when none beats it or the bytes are ASCII.");
    guess.def_property_readonly(
        "text", [](const CodePageGuess& self) { return ToPyText(self.text); }, "The bytes read in that code page.");
    guess.def_readonly("score", &CodePageGuess::score, "Its plausibility, per byte of 0x80 and above.");
    guess.def_readonly("latin1Score", &CodePageGuess::latin1Score, "The plausibility of the ISO-8859-1 reading.");
    guess.def_property_readonly(
        "runnerUp", [](const CodePageGuess& self) { return CodePageName(self.runnerUp); },
        "The best of the other code pages whose reading differs; ISO-8859-1 when there is none.");
    guess.def_readonly("runnerUpScore", &CodePageGuess::runnerUpScore, "Its plausibility.");
    guess.def_readonly("sure", &CodePageGuess::sure,
                       "True when the page beats ISO-8859-1 by the margin and the runner-up by half of it.");
    guess.def("__repr__", [](const CodePageGuess& self) {
        // The !r puts the text in quotes and escapes control characters, so a reading full of odd
        // characters still prints on one line.
        return py::str("<kestrel.CodePageGuess {} {!r} sure={}>")
            .format(CodePageName(self.page), ToPyText(self.text), self.sure);
    });

    py::class_<FrameText> frameText(module, "FrameText", "The texts of a frame as a read in a code page gives them.");
    frameText.def_property_readonly(
        "description", [](const FrameText& self) { return ToPyText(self.description); }, "The description.");
    frameText.def_property_readonly(
        "texts",
        [](const FrameText& self) {
            py::list texts;
            for (const std::string& text : self.texts)
                texts.append(ToPyText(text));
            return texts;
        },
        "The strings of the text.");
    frameText.def_readonly("readable", &FrameText::readable,
                           "False when a string is no text of the code page (it stays as ISO-8859-1 reads it).");

    module.def(
        "CodePages",
        [] {
            py::list names;
            for (const CodePage page : CodePages())
                names.append(CodePageName(page));
            return names;
        },
        "The names of the code pages, ISO-8859-1 first.");
    module.def(
        "DetectCodePage", [](const py::bytes& data) { return DetectCodePage(BytesOf(data)); }, py::arg("Bytes"),
        "Which code page makes plausible text of a field's bytes marked ISO-8859-1.");
    module.def(
        "ReadInCodePage",
        [](const py::bytes& data, const std::string& page) -> py::object {
            // Both arguments are converted before the library call, so an unknown page raises even
            // when the bytes are empty.
            std::optional<std::string> text = ReadInCodePage(BytesOf(data), PageNamed(page));
            // Both branches are spelled as py::object because the conditional needs one common
            // type. The test is on the optional and not on the text: an empty reading comes back
            // as "", only a failed one as None.
            return text ? py::object(ToPyText(*text)) : py::object(py::none());
        },
        py::arg("Bytes"), py::arg("Page"), "The bytes read in that code page; None where they are no text of it.");
    module.def(
        "ReadFrameText",
        [](const FrameV2& frame, const std::string& page) { return ReadFrameText(frame, PageNamed(page)); },
        py::arg("Frame"), py::arg("Page"),
        "The description and texts of a frame marked ISO-8859-1 read in that code page; a Unicode frame's as "
        "they are.");
}

} // namespace kestrel::python
