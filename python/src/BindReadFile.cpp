#include "Bindings.h"
#include "ErrorText.h"
#include "FileTags.h"
#include "TagBox.h"

#include <kestrel/Error.h>

#include <string>

namespace kestrel::python {

// kestrel.File reads a file as `kestrel show` does: both tags and the MPEG
// audio properties; a file without tags or without audio frames is no error.
void BindReadFile(py::module_& module)
{
    module.def(
        "ReadFile",
        [](TagBox& box, const std::string& fileName) {
            tool::FileTags tags;
            const std::int32_t r =
                FileOperation(box.lock, [&] { return tool::ReadFileTags(box.tag, fileName, tags, false); });
            if (r != 0)
                throw kestrel::Error(r, tool::ErrorMessage(r));
            return tags.mpeg.has_value();
        },
        py::arg("tag"), py::arg("FileName"),
        "Reads both tags and the MPEG audio properties into the tag object; raises kestrel.Error when the file "
        "cannot be read. True when the file has MPEG audio frames.");
    module.def("ErrorMessage", &tool::ErrorMessage, py::arg("number"), "A short text for an error number.");
}

} // namespace kestrel::python
