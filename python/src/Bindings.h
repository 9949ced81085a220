#pragma once

#include <pybind11/pybind11.h>

namespace kestrel::python {

namespace py = pybind11;

// The library's classes under their own names.
void BindErrors(py::module_& module);
void BindID3Tag(py::module_& module);
void BindCollections(py::module_& module);
// The chapters (CHAP) and their table of contents (CTOC).
void BindChapters(py::module_& module);
void BindFrames(py::module_& module);
// The frame catalogue: every frame id, its kind, versions and titles.
void BindCatalogue(py::module_& module);
// What kestrel.File reads with, and the texts of error numbers.
void BindReadFile(py::module_& module);
// Text in the wrong code page: the detector and reads in a code page.
void BindCodePage(py::module_& module);
// The APEv2 tag and the ReplayGain view, for kestrel.File.
void BindTrailing(py::module_& module);
// The genres that a TCON text names.
void BindGenres(py::module_& module);
// kestrel.scan: files read on C++ threads ahead of the caller.
void BindScan(py::module_& module);

} // namespace kestrel::python
