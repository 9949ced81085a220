#pragma once

#include <kestrel/ByteView.h>

#include <pybind11/pybind11.h>

namespace kestrel::python {

namespace py = pybind11;

// Bytes that the library holds, as Python reads them through the buffer
// protocol (kestrel._kestrel._SharedBytes): a memory view over one shares
// them, read-only, and keeps them alive.
struct SharedBytes {
    ByteView bytes;
};

// A read-only memoryview over the bytes, without a copy.
py::object ToPyView(const ByteView& bytes);

void BindSharedBytes(py::module_& module);

} // namespace kestrel::python
