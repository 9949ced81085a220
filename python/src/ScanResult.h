#pragma once

#include <kestrel/FileSnapshot.h>

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace kestrel::python {

namespace py = pybind11;

// What a scan worker made of one file, without touching Python.
struct ScanResult {
    FileSnapshot tags;
    std::int32_t error = 0;
    std::string message;
};

// The result as plain Python data: a dict with "path", "error" (None or a
// kestrel.Error), "v1", "v2" and "mpeg" (None or dicts).
py::dict ToPython(const ScanResult& result);

} // namespace kestrel::python
