/*
 * Hands bytes held by the library to Python as a read-only memoryview: ToPyView wraps them in a
 * SharedBytes object, whose buffer function, registered by BindSharedBytes, gives the view its
 * address and length.
 */
#include "SharedBytes.h"

#include <cstdint>

namespace kestrel::python {

py::object ToPyView(const ByteView& bytes)
{
    const py::object owner = py::cast(SharedBytes{bytes});
    PyObject* view = PyMemoryView_FromObject(owner.ptr());
    if (!view)
        throw py::error_already_set();
    // PyMemoryView_FromObject returns a new reference; borrowing it here would leak the view.
    return py::reinterpret_steal<py::object>(view);
}

void BindSharedBytes(py::module_& module)
{
    py::class_<SharedBytes>(module, "_SharedBytes", py::buffer_protocol()).def_buffer([](SharedBytes& self) {
        // An empty view may have no address; the buffer protocol wants one.
        static std::uint8_t none = 0;
        auto* data = self.bytes.data() ? const_cast<std::uint8_t*>(self.bytes.data()) : &none;
        // The final argument marks the buffer read-only, which the const_cast above depends on.
        return py::buffer_info(data, 1, py::format_descriptor<std::uint8_t>::format(), 1,
                               {static_cast<py::ssize_t>(self.bytes.size())}, {1}, true);
    });
}

} // namespace kestrel::python
