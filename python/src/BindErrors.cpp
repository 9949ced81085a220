#include "Bindings.h"
#include "Conversions.h"

#include <kestrel/Error.h>

namespace kestrel::python {

// kestrel::Error becomes kestrel.Error (kestrel.FileError for the error
// numbers of file operations), made by kestrel._errors so that the classes
// live in Python where they can be subclassed and pickled.
void BindErrors(py::module_& module)
{
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const kestrel::Error& e) {
            // The message names the file in the bytes the system has: decoded
            // as file names are, a name that is no UTF-8 cannot fail it.
            py::object error = py::module_::import("kestrel._errors").attr("error")(e.number(), ToPyPath(e.what()));
            PyErr_SetObject(error.get_type().ptr(), error.ptr());
        }
    });
    module.def("ErrorNumberFromErrno", &kestrel::ErrorNumberFromErrno, py::arg("err"),
               "The library's error number for an errno value of a failed file operation.");
}

} // namespace kestrel::python
